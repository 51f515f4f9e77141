#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {

Win32Platform::Win32Platform()
    : fs_(MakeFileSystem()),
      system_(MakeSystem()),
      registry_(MakeRegistry()),
      shell_(MakeShell()),
      archiver_(MakeArchiverLibrary(*system_)),
      codec_(MakeTextCodec()),
      ui_(MakeToolkit()),
      platform_{*fs_, *system_, *registry_, *shell_, *archiver_, *codec_, *ui_} {}

}  // namespace nemuris::win32
