// System queries: folders, date, command line, instance, keyboard and drives.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace nemuris::platform {

struct Date {
  int year = 2000, month = 1, day = 1;
};

// What GetDiskFreeSpace reports for a drive root.
struct DiskFreeSpace {
  uint32_t sectorsPerCluster = 0;
  uint32_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
};

enum DriveType : uint32_t {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

// The error mode bit SEM_FAILCRITICALERRORS: a drive without a disk (or with an unformatted
// one) fails the call with its error code instead of showing the system's "drive not ready" box.
inline constexpr uint32_t kFailCriticalErrors = 0x0001;

class System {
 public:
  virtual ~System() = default;

  // GetWindowsDirectory as the call returns it (no trailing backslash).
  virtual std::string WindowsDirectory() = 0;
  // GetTempPath as the call returns it (with its trailing backslash).
  virtual std::string TempPath() = 0;
  // The folder that holds the program file, as the system gives it (C:\ for a drive root).
  virtual std::string ProgramFolder() = 0;
  // The command-line argument text: what follows the program's name.
  virtual std::string CommandLineArguments() = 0;
  virtual Date Today() = 0;
  // The system's short date format of today, as a status bar shows it.
  virtual std::string TodayShortText() = 0;
  // Claims the single-instance token; false when another instance holds it.
  virtual bool ClaimSingleInstance() = 0;
  virtual int KeyboardSubtype() = 0;
  virtual uint32_t DriveTypeOf(const std::string& root) = 0;
  virtual std::optional<DiskFreeSpace> FreeSpaceOf(const std::string& root) = 0;
  // SetErrorMode: the process's error mode becomes `mode`; returns the mode it replaces.
  virtual uint32_t SetErrorMode(uint32_t mode) = 0;
};

// Holds off the system's critical-error box while a drive that may hold no disk is probed, so
// the program's own prompt is the first thing the user sees; the mode before comes back when
// the scope ends.
class QuietDriveProbe {
 public:
  explicit QuietDriveProbe(System& system) : system_(system), before_(system.SetErrorMode(kFailCriticalErrors)) {
    if ((before_ & ~kFailCriticalErrors) != 0) system_.SetErrorMode(before_ | kFailCriticalErrors);
  }
  ~QuietDriveProbe() { system_.SetErrorMode(before_); }
  QuietDriveProbe(const QuietDriveProbe&) = delete;
  QuietDriveProbe& operator=(const QuietDriveProbe&) = delete;

 private:
  System& system_;
  uint32_t before_;
};

}  // namespace nemuris::platform
