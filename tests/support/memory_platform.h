// The in-memory platform of the native tests: system values, registry, shell, archiver and
// a real CP932 codec (iconv), bundled with the file system and the toolkit.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/faults.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_toolkit.h"

namespace nemuris::testing {

class MemorySystem : public platform::System {
 public:
  explicit MemorySystem(Faults& faults) : faults_(faults) {}
  std::string windowsDirectory = "C:\\WINDOWS";
  std::string tempPath = "C:\\WINDOWS\\TEMP\\";
  std::string programFolder = "C:\\Program Files\\Nemuris";
  std::string arguments;
  platform::Date today{2000, 8, 3};
  bool otherInstanceRunning = false;
  int keyboardSubtype = 0;
  MemoryFileSystem* fs = nullptr;  // drive types and free space come from its drives

  std::string WindowsDirectory() override { return windowsDirectory; }
  std::string TempPath() override { return tempPath; }
  std::string ProgramFolder() override { return programFolder; }
  std::string CommandLineArguments() override { return arguments; }
  platform::Date Today() override { return today; }
  std::string TodayShortText() override;
  bool ClaimSingleInstance() override { return !otherInstanceRunning; }
  int KeyboardSubtype() override { return keyboardSubtype; }
  uint32_t DriveTypeOf(const std::string& root) override;
  std::optional<platform::DiskFreeSpace> FreeSpaceOf(const std::string& root) override;
  // The error mode lives with the file system, whose drives show the critical-error box.
  uint32_t SetErrorMode(uint32_t mode) override;

 private:
  Faults& faults_;
};

class MemoryRegistry : public platform::Registry {
 public:
  explicit MemoryRegistry(Faults& faults) : faults_(faults) {}
  // Raw data as stored (bytes; a REG_SZ written by SetStringValue ends with its NUL).
  std::map<std::string, std::map<std::string, std::string>> keys;  // key path (lower case) -> values
  std::map<std::string, std::string> legacy;                        // "app\section\value" -> text
  std::map<std::string, std::map<std::string, uint32_t>> dwords;    // values stored as REG_DWORD

  std::optional<std::string> QueryValue(const std::string& keyPath, const std::string& valueName) override;
  std::optional<uint32_t> QueryDwordValue(const std::string& keyPath, const std::string& valueName) override;
  bool SetStringValue(const std::string& keyPath, const std::string& valueName, const std::string& bytes) override;
  bool DeleteKeyTree(const std::string& keyPath) override;
  bool KeyExists(const std::string& keyPath) override;
  std::optional<std::string> LegacyQuery(const std::string& application, const std::string& section,
                                         const std::string& valueName) override;
  void LegacyDeleteApplication(const std::string& application) override;

  // Test helpers: the stored text without its NUL, or nothing.
  std::optional<std::string> Text(const std::string& keyPath, const std::string& valueName) const;
  void SetRaw(const std::string& keyPath, const std::string& valueName, const std::string& data);
  // Stores a REG_DWORD: its four bytes as the raw data, and its type.
  void SetDword(const std::string& keyPath, const std::string& valueName, uint32_t value);

 private:
  Faults& faults_;
};

struct ShellCall {
  std::string operation;  // "execute", "move", "rename", "browse"
  std::vector<std::string> arguments;
};

class MemoryShell : public platform::Shell {
 public:
  MemoryShell(Faults& faults, MemoryFileSystem& fs) : faults_(faults), fs_(fs) {}
  std::vector<ShellCall> calls;
  std::deque<std::string> browseAnswers;  // each browse takes the next; empty text = cancelled
  int moveResult = 0;                      // non-zero: the user cancelled the shell's move
  // With roomCounts, a file larger than the room a move has left on the destination drive (its
  // free bytes, less what the move wrote before it) does not arrive: its target is left with 0
  // bytes and its source is kept. The move then answers fullDriveResult: Wine's answers 0, as if
  // it had worked. Without it a move never runs out of room.
  bool roomCounts = false;
  int fullDriveResult = 0;
  // With replaceDeclined, the user answers No to the shell's question about replacing a target
  // that exists: that file is skipped (the target as it was, the source kept) and the move goes
  // on with the others and answers 0.
  bool replaceDeclined = false;

  intptr_t Execute(platform::WindowHandle owner, const std::string& verb, const std::string& file,
                   const std::string& parameters, const std::string& directory, int show) override;
  int MoveFiles(platform::WindowHandle owner, const std::vector<std::string>& files, const std::string& folder) override;
  int RenameFile(platform::WindowHandle owner, const std::string& from, const std::string& to) override;
  std::string BrowseForFolder(platform::WindowHandle owner, const std::string& title) override;
  // The StartUp folder the shell names; a shortcut is a file there holding its target, a tab,
  // its arguments, a tab and its working folder.
  std::string startupFolder = "C:\\WINDOWS\\Start Menu\\Programs\\StartUp";
  std::string StartupFolder() override;
  bool CreateShortcut(const std::string& link, const std::string& target, const std::string& arguments,
                      const std::string& workingFolder) override;

 private:
  Faults& faults_;
  MemoryFileSystem& fs_;
};

class MemoryArchiver : public platform::ArchiverLibrary {
 public:
  explicit MemoryArchiver(Faults& faults) : faults_(faults) {}
  bool present = true;
  std::vector<std::string> commandLines;
  // What a command does to the file system; by default it only records the line.
  std::function<int(const std::string& commandLine)> behaviour;

  std::optional<int> GetVersion() override;
  int Run(platform::WindowHandle owner, const std::string& commandLine) override;

 private:
  Faults& faults_;
};

// CP932 through iconv, the same code page the Windows build converts with.
class IconvCodec : public platform::TextCodec {
 public:
  std::optional<std::string> ToSystem(const std::string& utf8) override;
  std::optional<std::string> FromSystem(const std::string& bytes) override;
};

// Everything together. Tests set drives, files, registry values and scripted answers, then
// hand `platform` to the code under test.
struct MemoryPlatform {
  MemoryPlatform();
  Faults faults;
  MemoryFileSystem fs;
  MemorySystem system;
  MemoryRegistry registry;
  MemoryShell shell;
  MemoryArchiver archiver;
  IconvCodec codec;
  MemoryToolkit ui;
  platform::Platform platform;
};

}  // namespace nemuris::testing
