// System queries: folders, date, command line, the single-instance token, keyboard, drives.
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

class Win32System : public platform::System {
 public:
  ~Win32System() override {
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }

  std::string WindowsDirectory() override {
    wchar_t buf[MAX_PATH] = {};
    GetWindowsDirectoryW(buf, MAX_PATH);
    return Utf8(buf, wcslen(buf));
  }

  std::string TempPath() override {
    wchar_t buf[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buf);
    return Utf8(buf, wcslen(buf));
  }

  std::string ProgramFolder() override {
    wchar_t buf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring path(buf);
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {};
    // The root of a drive keeps its backslash (C:\), as the system reports a program folder.
    return Utf8(path.substr(0, slash == 2 ? 3 : slash));
  }

  std::string CommandLineArguments() override {
    const wchar_t* p = GetCommandLineW();
    // Skip the program's own name, quoted or not, then the blanks after it.
    if (*p == L'"') {
      ++p;
      while (*p && *p != L'"') ++p;
      if (*p == L'"') ++p;
    } else {
      while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    std::wstring args(p);
    while (!args.empty() && (args.back() == L' ' || args.back() == L'\t')) args.pop_back();
    return Utf8(args);
  }

  platform::Date Today() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay};
  }

  std::string TodayShortText() override {
    wchar_t buf[64] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, 64);
    return Utf8(buf, wcslen(buf));
  }

  bool ClaimSingleInstance() override {
    // A named mutex held for the life of the process: the second start sees it exists.
    mutex_ = CreateMutexW(nullptr, FALSE, L"Kumotobi.Nemuris.SingleInstance");
    return mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
  }

  int KeyboardSubtype() override { return GetKeyboardType(1); }

  uint32_t DriveTypeOf(const std::string& root) override { return GetDriveTypeW(Wide(root).c_str()); }

  std::optional<platform::DiskFreeSpace> FreeSpaceOf(const std::string& root) override {
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    if (!GetDiskFreeSpaceW(Wide(root).c_str(), &spc, &bps, &freeClusters, &total)) return std::nullopt;
    return platform::DiskFreeSpace{spc, bps, freeClusters, total};
  }

 private:
  HANDLE mutex_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::System> MakeSystem() { return std::make_unique<Win32System>(); }

}  // namespace nemuris::win32
