// An in-memory file system with drive letters (types, free space, a floppy that may be
// missing or unformatted), files with attributes, and injectable failures.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/system.h"
#include "tests/support/faults.h"

namespace nemuris::testing {

struct MemoryDrive {
  uint32_t type = platform::kDriveFixed;
  int64_t freeBytes = 100LL * 1024 * 1024;
  // 0 ready; otherwise the last error an access to the root gives (21 not ready, 31 unformatted).
  uint32_t rootError = 0;
};

struct MemoryFile {
  std::string bytes;
  uint32_t attributes = platform::kArchive;
  bool locked = false;  // cannot be opened
  bool inUse = false;   // open in another program that lets others read it: it reads, but does not open alone
};

class MemoryFileSystem : public platform::FileSystem {
 public:
  explicit MemoryFileSystem(Faults& faults);

  // Set-up helpers for tests.
  void AddDrive(char letter, MemoryDrive drive = {});
  MemoryDrive& Drive(char letter);
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, const std::string& bytes, uint32_t attributes = platform::kArchive);
  bool Exists(const std::string& path) const;
  bool FolderExists(const std::string& path) const;
  MemoryFile* File(const std::string& path);
  // Every file path, in their original spelling, sorted.
  std::set<std::string> Files() const;
  std::set<std::string> FilesIn(const std::string& folder) const;
  // The short alias of one file or folder (the name its FAT entry holds), as ShortPath gives
  // it and as a directory search matches it. A name without an alias stays as it is there, as
  // on a file system without short names.
  void SetAlias(const std::string& path, const std::string& alias);

  bool CanOpenForRead(const std::string& path) override;
  bool OpensAlone(const std::string& path) override;
  bool CopyFileWithAttributes(const std::string& from, const std::string& to) override;
  bool DeleteFile(const std::string& path) override;
  bool DeleteMatching(const std::string& pattern) override;
  std::optional<int64_t> FileLength(const std::string& path) override;
  platform::AttributeQuery GetAttributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  std::vector<platform::DirEntry> Find(const std::string& pattern, uint32_t include) override;
  bool ReadInPieces(const std::string& path, const std::function<bool(const std::string& piece)>& take) override;
  std::optional<std::string> ReadWholeFile(const std::string& path) override;
  bool WriteWholeFile(const std::string& path, const std::string& bytes) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  std::optional<std::string> ShortPath(const std::string& path) override;

  // The process's error mode (the system's SetErrorMode sets it), and how often an access to a
  // drive without a ready disk would have shown the system's critical-error box: every time
  // the mode lacks kFailCriticalErrors.
  uint32_t errorMode = 0;
  mutable int criticalErrorBoxes = 0;
  // True when the path's drive exists and holds a ready disk.
  bool DriveReady(const std::string& path) const;

  // The size of the pieces ReadInPieces hands out, and how many bytes it and ReadWholeFile
  // have handed out: what a reader had to hold.
  size_t readPieceSize = 4096;
  size_t bytesHandedOut = 0;

  // Moves a file (the shell's move uses it). False when the source is missing.
  bool Move(const std::string& from, const std::string& to);

 private:
  struct Entry {
    std::string spelling;  // path as created
    MemoryFile file;
  };
  static std::string Key(const std::string& path);
  bool ParentExists(const std::string& path) const;
  bool SearchMatches(const std::string& mask, const std::string& path) const;

  Faults& faults_;
  std::map<char, MemoryDrive> drives_;
  std::map<std::string, Entry> files_;         // key: lower-case path
  std::map<std::string, std::string> folders_;  // key: lower-case path -> spelling
  std::map<std::string, std::string> aliases_;  // key: lower-case path -> alias of its last name
};

// Windows-style wildcard match of one name against a pattern (* and ?), ignoring ASCII case.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace nemuris::testing
