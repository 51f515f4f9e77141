// The few file operations the archiver's commands need, so that the same command code runs
// on Win32 (the ANSI functions every Windows since 95 has) and natively (POSIX).
// All paths are bytes of the system code page; only the implementation splits or joins them.
// Files are read and written piece by piece (OpenRead, CreateTemporary); ReadAll and
// WriteTemporary are the whole-file forms, on which the piecewise ones fall back by default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archiver/byte_stream.h"

namespace nemuris::lzh {

struct FoundFile {
  std::string path;            // full path, usable with OpenRead()
  std::string name;            // file-name part, the member name
  std::uint32_t dos_date_time; // modification time, local time, MS-DOS packed
};

// A temporary file being written. Close() cuts it at size (where the archive ends), flushes
// it and closes it; false when any of that, or an earlier Write, failed.
class OutputFile : public ByteSink {
 public:
  virtual bool Close(std::uint64_t size) = 0;
};

// An OutputFile written through a buffer of its own; each platform gives the raw calls. Once a
// write has failed, every later call fails too, and Close still closes the file.
class BufferedOutput : public OutputFile {
 public:
  BufferedOutput() { buf_.reserve(kBuffer); }
  bool Write(const std::uint8_t* p, std::size_t n) override;
  bool Seek(std::uint64_t offset) override;
  bool Close(std::uint64_t size) override;

 protected:
  // Writes all n bytes at the present position.
  virtual bool WriteOut(const std::uint8_t* p, std::size_t n) = 0;
  virtual bool SeekOut(std::uint64_t offset) = 0;
  // Cuts the file at size and flushes it when `written` (nothing failed before), then closes it
  // whatever came before; false when anything failed.
  virtual bool Finish(std::uint64_t size, bool written) = 0;

 private:
  static constexpr std::size_t kBuffer = 256 * 1024;
  bool Flush();
  std::vector<std::uint8_t> buf_;  // the bytes from start_ on, not yet written out
  std::uint64_t start_ = 0;        // where buf_ begins in the file (the file's own position)
  std::uint64_t pos_ = 0;          // the write position, from start_ to start_ + buf_.size()
  bool ok_ = true;
};

class ArchiveFiles {
 public:
  virtual ~ArchiveFiles() = default;

  // Regular files in the pattern's folder whose names match its file-name part (* and ?,
  // without regard to case). False when the folder cannot be listed.
  virtual bool Expand(const std::string& pattern, std::vector<FoundFile>* out) = 0;
  virtual bool ReadAll(const std::string& path, std::vector<std::uint8_t>* data) = 0;
  // folder + name, with one separator between them.
  virtual std::string Join(const std::string& folder, const std::string& name) = 0;
  // Writes data to a new temporary file in target's folder; *temp gets its path.
  virtual bool WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& data,
                              std::string* temp) = 0;
  // Renames temp over target, replacing an existing target.
  virtual bool Replace(const std::string& temp, const std::string& target) = 0;
  virtual void Remove(const std::string& path) = 0;

  // Opens a regular file for reading; *size gets its present size. nullptr when it cannot be
  // opened. By default the whole file is read at once (ReadAll).
  virtual std::unique_ptr<ByteSource> OpenRead(const std::string& path, std::uint64_t* size);
  // A new temporary file in target's folder, written piece by piece; *temp gets its path (by
  // default only at Close(), which then writes it whole with WriteTemporary). Until Close()
  // succeeds the caller removes a non-empty *temp itself.
  virtual std::unique_ptr<OutputFile> CreateTemporary(const std::string& target, std::string* temp);
};

// The file access of this platform.
std::unique_ptr<ArchiveFiles> MakeSystemFiles();

// Wildcard match of a file name, * and ? (? matches one character), case folded by fold.
template <class Char, class Fold>
bool WildcardMatch(const Char* pattern, const Char* name, Fold fold) {
  const Char* star = nullptr;
  const Char* resume = nullptr;
  while (*name) {
    if (*pattern == Char('*')) {
      star = ++pattern;
      resume = name;
    } else if (*pattern == Char('?') || (*pattern && fold(*pattern) == fold(*name))) {
      pattern++;
      name++;
    } else if (star) {
      pattern = star;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == Char('*')) pattern++;
  return *pattern == 0;
}

}  // namespace nemuris::lzh
