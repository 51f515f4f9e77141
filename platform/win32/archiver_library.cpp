// Unlha32.dll, loaded at run time so that its absence is something the program can report. It is
// loaded by its full path in the program's folder: other programs install a DLL of the same name
// into the Windows SYSTEM folder, and the search path (the current folder among it) must never
// hand the program one of those instead of the library it ships with.
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

using UnlhaFn = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);
using UnlhaGetVersionFn = WORD(WINAPI*)();

class Win32ArchiverLibrary : public platform::ArchiverLibrary {
 public:
  explicit Win32ArchiverLibrary(platform::System& system) : system_(system) {}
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
      std::string folder = system_.ProgramFolder();
      if (!folder.empty() && folder.back() == '\\') folder.pop_back();  // C:\ (a program in a root) gives C:
      if (folder.empty()) return false;
      module_ = LoadLibraryA(SysPath(folder + "\\Unlha32.dll").c_str());
      if (module_ == nullptr) return false;
      unlha_ = reinterpret_cast<UnlhaFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Unlha")));
      getVersion_ = reinterpret_cast<UnlhaGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(module_, "UnlhaGetVersion")));
    }
    return true;
  }

  platform::System& system_;
  HMODULE module_ = nullptr;
  UnlhaFn unlha_ = nullptr;
  UnlhaGetVersionFn getVersion_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::ArchiverLibrary> MakeArchiverLibrary(platform::System& system) {
  return std::make_unique<Win32ArchiverLibrary>(system);
}

}  // namespace nemuris::win32
