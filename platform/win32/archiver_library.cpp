// Unlha32.dll, loaded at run time so that its absence is something the program can report.
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

using UnlhaFn = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);
using UnlhaGetVersionFn = WORD(WINAPI*)();

class Win32ArchiverLibrary : public platform::ArchiverLibrary {
 public:
  ~Win32ArchiverLibrary() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  std::optional<int> GetVersion() override {
    if (!Load() || getVersion_ == nullptr) return std::nullopt;
    return getVersion_();
  }

  int Run(platform::WindowHandle owner, const std::string& commandLine) override {
    if (!Load() || unlha_ == nullptr) return -1;
    char output[1] = {0};
    return unlha_(reinterpret_cast<HWND>(owner), commandLine.c_str(), output, 0);
  }

 private:
  bool Load() {
    if (module_ == nullptr) {
      // The program's own folder is searched first, so the library shipped beside it wins.
      module_ = LoadLibraryA("Unlha32.dll");
      if (module_ == nullptr) return false;
      unlha_ = reinterpret_cast<UnlhaFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Unlha")));
      getVersion_ = reinterpret_cast<UnlhaGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(module_, "UnlhaGetVersion")));
    }
    return true;
  }

  HMODULE module_ = nullptr;
  UnlhaFn unlha_ = nullptr;
  UnlhaGetVersionFn getVersion_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::ArchiverLibrary> MakeArchiverLibrary() { return std::make_unique<Win32ArchiverLibrary>(); }

}  // namespace nemuris::win32
