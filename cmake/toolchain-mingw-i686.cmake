# Cross build of what ships (nemuris.exe, Unlha32.dll, the driver command) with the win32-thread
# mingw compilers. Their static runtime imports nothing that Windows 95/98 lacks; the
# posix-thread runtime imports GetTickCount64 (Vista), the vectored exception handlers (XP)
# and TryEnterCriticalSection (NT only) even into a program with no thread of its own.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-i686-common.cmake)
