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
    char buf[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(buf, MAX_PATH);
    return FromSys(buf);
  }

  std::string TempPath() override {
    char buf[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, buf);
    return FromSys(buf);
  }

  std::string ProgramFolder() override {
    char buf[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, buf, MAX_PATH);
    // Split in UTF-8: a Shift-JIS trail byte can be 0x5C.
    const std::string path = FromSys(buf);
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return {};
    // The root of a drive keeps its backslash (C:\), as the system reports a program folder.
    return path.substr(0, slash == 2 ? 3 : slash);
  }

  std::string CommandLineArguments() override {
    // Worked on in UTF-8, where no character's second byte can look like a quote or a blank.
    const std::string line = FromSys(GetCommandLineA());
    const char* p = line.c_str();
    // Skip the program's own name, quoted or not, then the blanks after it.
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') ++p;
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    std::string args(p);
    while (!args.empty() && (args.back() == ' ' || args.back() == '\t')) args.pop_back();
    return args;
  }

  platform::Date Today() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay};
  }

  std::string TodayShortText() override {
    char buf[64] = {};
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, sizeof buf);
    return FromSys(buf);
  }

  bool ClaimSingleInstance() override {
    // A named mutex held for the life of the process: the second start sees it exists.
    mutex_ = CreateMutexA(nullptr, FALSE, "Kumotobi.Nemuris.SingleInstance");
    return mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
  }

  int KeyboardSubtype() override { return GetKeyboardType(1); }

  uint32_t DriveTypeOf(const std::string& root) override { return GetDriveTypeA(SysPath(root).c_str()); }

  std::optional<platform::DiskFreeSpace> FreeSpaceOf(const std::string& root) override {
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    if (!GetDiskFreeSpaceA(SysPath(root).c_str(), &spc, &bps, &freeClusters, &total)) return std::nullopt;
    return platform::DiskFreeSpace{spc, bps, freeClusters, total};
  }

  uint32_t SetErrorMode(uint32_t mode) override { return ::SetErrorMode(mode); }

 private:
  HANDLE mutex_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::System> MakeSystem() { return std::make_unique<Win32System>(); }

}  // namespace nemuris::win32
