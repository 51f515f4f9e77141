// The program's entry point: the Win32 platform under the portable program.
#include <objbase.h>
#include <windows.h>

#include "platform/program.h"
#include "platform/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The folder browser and the shell's file operations need COM on this thread. CoInitialize,
  // not CoInitializeEx: Windows 95 without DCOM has only the former.
  CoInitialize(nullptr);
  nemuris::win32::Win32Platform platform;
  const int code = nemuris::RunNemuris(platform.Get());
  CoUninitialize();
  return code;
}
