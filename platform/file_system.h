// File operations the logic uses. Paths are UTF-8 text in drive-letter form (C:\WINDOWS\Win.ini);
// the Win32 implementation converts them for the wide API.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nemuris::platform {

// File attribute bits as Windows 9x knows them.
enum Attribute : uint32_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kDirectory = 0x10,
  kArchive = 0x20,
  kNormal = 0x80,
};

// What a query of attributes gives: the bits, or the thread's last error code when it failed.
struct AttributeQuery {
  bool ok = false;
  uint32_t attributes = 0;
  uint32_t lastError = 0;
};

struct DirEntry {
  std::string name;  // the entry's long name, as stored in its folder
  uint32_t attributes = 0;
  int64_t length = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when the path opens for reading as a file. Never reports an error.
  virtual bool CanOpenForRead(const std::string& path) = 0;
  // True when the file opens for reading and writing with no sharing: it exists and no program
  // has it open. What must be true of each file before a group of files is deleted that must go
  // together or not at all. Windows also refuses a read-only file here, Wine run as root does not:
  // the read-only attribute is the caller's to test.
  virtual bool OpensAlone(const std::string& path) = 0;
  // Copies a whole file; the copy carries the source's attributes. Replaces an existing target.
  virtual bool CopyFileWithAttributes(const std::string& from, const std::string& to) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // Deletes every file matching a wildcard in its last component (C:\TEMP\*.ast) the way the
  // system's search matches it: short aliases too (KEEP~1.AST for keep.astx). Only for a folder
  // whose every file is the program's own. True when every match was deleted (also when
  // nothing matched).
  virtual bool DeleteMatching(const std::string& pattern) = 0;
  virtual std::optional<int64_t> FileLength(const std::string& path) = 0;
  virtual AttributeQuery GetAttributes(const std::string& path) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  // Entries matching a pattern, by long name or short alias as the system's search matches.
  // `include` adds hidden, system and directory entries the way a directory search's attribute
  // filter does; normal files always match.
  virtual std::vector<DirEntry> Find(const std::string& pattern, uint32_t include) = 0;
  // The whole file as bytes (no conversion), or nothing when it cannot be read.
  virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;
  // The file's bytes from its start, handed to `take` piece by piece in order, until the end or
  // until `take` returns false; only one piece is held at a time. False when the file cannot be
  // opened or a read fails.
  virtual bool ReadInPieces(const std::string& path, const std::function<bool(const std::string& piece)>& take) = 0;
  // Creates or replaces the file with exactly these bytes. Written under a temporary name in the
  // same folder and then moved over the target, so a failure never leaves a half-written file.
  virtual bool WriteWholeFile(const std::string& path, const std::string& bytes) = 0;
  virtual bool CreateFolder(const std::string& path) = 0;
  // Removes an empty folder.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // The path of an existing file or folder with each name in its short (8.3) form, as the
  // system gives it: on a FAT volume the aliases DOS sees. Nothing when the path does not exist
  // or the system gives no short form (a file system without one keeps the long name).
  virtual std::optional<std::string> ShortPath(const std::string& path) {
    static_cast<void>(path);
    return std::nullopt;
  }
};

}  // namespace nemuris::platform
