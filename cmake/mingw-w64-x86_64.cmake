# Cross build for 64-bit Windows (10 and later) with Debian's mingw-w64, posix thread model
# (std::thread and std::mutex need it). Tests run through wine.
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Libraries that Debian has no mingw package for are built by scripts/deps-windows into
# LEDROVO_WINDOWS_DEPS (default build/windows-deps of this checkout).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# The library prefix is a cache entry so that a later reconfigure keeps what the first one saw;
# try_compile projects get it passed on.
if(NOT DEFINED LEDROVO_WINDOWS_DEPS)
  if(DEFINED ENV{LEDROVO_WINDOWS_DEPS})
    set(LEDROVO_WINDOWS_DEPS "$ENV{LEDROVO_WINDOWS_DEPS}")
  else()
    get_filename_component(LEDROVO_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps"
      ABSOLUTE)
  endif()
  set(LEDROVO_WINDOWS_DEPS "${LEDROVO_WINDOWS_DEPS}" CACHE PATH
    "Prefix of the libraries cross-built by scripts/deps-windows")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LEDROVO_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} "${LEDROVO_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian ships zlib for mingw both as a DLL import library and as libz.a: take the static one.
set(ZLIB_USE_STATIC_LIBS ON)

# mingw-w64 already targets the Windows 10 API (_WIN32_WINNT 0x0A00).
# The exe carries its C and C++ runtimes and imports only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets ctest and gtest_discover_tests run the Windows executables, in a wine prefix inside the
# build folder (see wine-run).
if(NOT DEFINED LEDROVO_WINEPREFIX)
  set(LEDROVO_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix of the tests")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LEDROVO_WINEPREFIX)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run;${LEDROVO_WINEPREFIX}")
