# The Debian package: the program folder /usr/lib/ledrovo (the program, the stand-in charting
# server, the import definition files and the table of sources, which the program reads beside
# itself), the command
# /usr/bin/ledrovo, a desktop entry and an icon. An installed program's folder is not the user's
# to write: the program keeps its data folders in $XDG_DATA_HOME/ledrovo then.
set(LEDROVO_PROGRAM_DIR lib/ledrovo)
install(TARGETS ledrovo ledrovo-broker RUNTIME DESTINATION ${LEDROVO_PROGRAM_DIR})
file(GLOB LEDROVO_FORMAT_FILES ${CMAKE_SOURCE_DIR}/src/amibroker/formats/*.format)
install(FILES ${LEDROVO_FORMAT_FILES} ${LEDROVO_SOURCES_FILE} DESTINATION ${LEDROVO_PROGRAM_DIR})
file(CREATE_LINK ../${LEDROVO_PROGRAM_DIR}/ledrovo ${CMAKE_BINARY_DIR}/ledrovo-command SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/ledrovo-command DESTINATION bin RENAME ledrovo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/ledrovo.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/ledrovo.png DESTINATION share/icons/hicolor/64x64/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ledrovo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "End-of-day data of Indian exchanges for the charting database")
set(CPACK_PACKAGE_DESCRIPTION
  "Downloads the daily price files of NSE equity, BSE equity and NSE futures and options, converts them into import files, fetches index quotes and imports it all into the charting database; runs unattended from a scheduler.")
set(CPACK_PACKAGE_CONTACT "Ledrovo <support@ledrovo.in>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian packages of the libraries the programs link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
include(CPack)
