// The program's entry point: the Win32 platform under the portable program.
#include <objbase.h>
#include <windows.h>

#include "app/application.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  // The folder browser and the shell's file operations need COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  nemuris::win32::Win32Platform platform;
  const int code = nemuris::app::RunNemuris(platform.Get());
  CoUninitialize();
  return code;
}
