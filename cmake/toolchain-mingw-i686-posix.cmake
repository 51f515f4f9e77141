# Cross build of the Win32 test executables with the posix-thread mingw compilers:
# GoogleTest needs std::mutex, which the win32-thread runtime of this mingw lacks. Nothing
# built here ships; the end-to-end tests drive the binaries of the win32 preset.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-i686-common.cmake)
