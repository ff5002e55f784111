# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (the
# POSIX-threads flavour, package g++-mingw-w64-x86-64-posix): the core, the
# Win32 shell, ixel-desktop.exe and their tests (cmake/windows_build.cmake);
# the programs run under Wine through tests/windows/wine-run.sh.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(IXEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${IXEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${IXEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${IXEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${IXEL_MINGW_TRIPLE}-windres)

# Libraries, headers and CMake packages come from the MinGW tree only, never
# from the build machine's /usr; build tools from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${IXEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime and winpthreads linked in, so a test program runs on its
# own without the MinGW DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
