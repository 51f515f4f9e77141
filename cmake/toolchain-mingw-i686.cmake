# Cross build of what ships (nemuris.exe, Unlha32.dll, the driver command) with the i486 cross
# compilers that tools/toolchain.sh builds once per machine, outside the build folder: Debian's
# mingw compilers and their runtime libraries target the Pentium Pro, whose conditional moves
# and fcomi the i486 and Pentium machines this program is for do not have. They use the
# win32-thread runtime: the posix-thread one imports GetTickCount64 (Vista), the vectored
# exception handlers (XP) and TryEnterCriticalSection (NT only) even into a program with no
# thread of its own.
if(NOT NEMURIS_TOOLCHAIN_DIR)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/toolchain.sh
                  OUTPUT_VARIABLE NEMURIS_TOOLCHAIN_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE toolchain_result)
  if(NOT toolchain_result EQUAL 0 OR NOT EXISTS "${NEMURIS_TOOLCHAIN_DIR}/bin")
    message(FATAL_ERROR "tools/toolchain.sh did not give the i486 cross compilers")
  endif()
endif()
# CMake's compiler checks read this file again in their own projects.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NEMURIS_TOOLCHAIN_DIR)
# CMake keeps the compilers it found in a build folder; when the toolchain is another one now
# (new Debian sources, another recipe), it must find them again.
set(found_compiler ${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CMakeCXXCompiler.cmake)
if(EXISTS ${found_compiler})
  file(STRINGS ${found_compiler} found LIMIT_COUNT 1 REGEX "^set\\(CMAKE_CXX_COMPILER ")
  if(NOT found MATCHES "\"${NEMURIS_TOOLCHAIN_DIR}/bin/")
    message(STATUS "The i486 cross compilers are now ${NEMURIS_TOOLCHAIN_DIR}: finding them again")
    file(GLOB found_compilers ${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CMake*Compiler.cmake)
    file(REMOVE ${found_compilers})
  endif()
endif()
set(CMAKE_C_COMPILER ${NEMURIS_TOOLCHAIN_DIR}/bin/i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER ${NEMURIS_TOOLCHAIN_DIR}/bin/i686-w64-mingw32-g++)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-i686-common.cmake)
set(CMAKE_FIND_ROOT_PATH ${NEMURIS_TOOLCHAIN_DIR}/i686-w64-mingw32)
