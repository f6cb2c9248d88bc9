include(GoogleTest)
if(WIN32)
  # GoogleTest cross-built from Debian's sources.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The first program in a new wine prefix waits for the prefix to be made.
  set(LEDROVO_DISCOVERY_TIMEOUT 120)
else()
  find_package(GTest REQUIRED)
  set(LEDROVO_DISCOVERY_TIMEOUT 5)
endif()

# ledrovo_test(<name> SOURCES ... LINKS <layers> [QT] [LIBS ...] [LAUNCHER <script>])
# One test executable. It links the layers it tests (LINKS: ledrovo_convert, ledrovo_download ...)
# and what they link, nothing else, and compiles against their include tree, so a test of a
# subsystem cannot reach the windows or the whole program. QT runs on the offscreen platform
# (skipped in a build without windows). LAUNCHER runs the whole executable as one test, as the
# script's argument: the script starts what the tests need around it.
function(ledrovo_test name)
  cmake_parse_arguments(T "QT" "LAUNCHER" "SOURCES;LINKS;LIBS" ${ARGN})
  if(T_QT AND NOT LEDROVO_GUI)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set(layers)
  foreach(lib ${T_LINKS})
    if(lib STREQUAL "ledrovo_test_services")
      list(APPEND layers ledrovo_services ledrovo_settings)  # what its headers show
      continue()
    endif()
    list(APPEND layers ${lib})
  endforeach()
  ledrovo_include_tree(${name} tests-of-${name} ${layers})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(T_QT)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
    target_link_libraries(${name} PRIVATE ${T_LINKS} Qt6::Test GTest::gtest ledrovo_test_support ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE ${T_LINKS} GTest::gtest_main ledrovo_test_support ${T_LIBS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    LEDROVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LEDROVO_REALDATA_DIR="${CMAKE_SOURCE_DIR}/tests/data/realdata"
    LEDROVO_BIN_DIR="${LEDROVO_BIN_DIR}")
  if(T_LAUNCHER)
    add_test(NAME ${name} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT ${LEDROVO_DISCOVERY_TIMEOUT}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
