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
};

}  // namespace nemuris::platform
