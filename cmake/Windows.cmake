# What the Windows cross build needs beyond the packages found in the top CMakeLists.txt.

# The static libarchive of scripts/deps-windows: its users say so, and it needs zlib.
find_package(ZLIB REQUIRED)
set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# nlohmann-json is headers only: Debian's copy serves, without the rest of the host's headers
# (the cross build searches only its own root, and /usr/include must never reach a mingw compile).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-include)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/host-include/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-include)

# windows.h without min and max macros and without the old winsock.h, which clashes with the
# winsock2.h that libcurl and the loopback servers of the tests include.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

# The stand-in charting server and the tools of the Windows tests are no part of the program
# folder: they go here.
set(LEDROVO_TEST_TOOLS_DIR ${CMAKE_BINARY_DIR}/test-tools)
