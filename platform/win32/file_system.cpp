// Files through the A functions of Win32; one wrapper per call, judgement stays above.
#include <cstring>

#include "core/paths.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

class FindHandle {
 public:
  FindHandle(const std::string& pattern, WIN32_FIND_DATAA& data) : h_(FindFirstFileA(pattern.c_str(), &data)) {}
  ~FindHandle() {
    if (valid()) FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAA& data) { return FindNextFileA(h_, &data) != FALSE; }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE h, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    DWORD done = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1 << 20));
    if (!WriteFile(h, bytes.data() + at, want, &done, nullptr) || done != want) return false;
    at += done;
  }
  return true;
}

bool IsDots(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// GetShortPathNameA in the system code page, as Windows 9x has it: on a FAT volume it gives the
// aliases DOS sees. A character the code page lacks means there is no path to ask for.
std::optional<std::string> ShortPathThroughCodePage(const std::string& utf8) {
  const std::optional<std::string> ansi = SysExact(utf8);
  if (!ansi) return std::nullopt;
  // The older documentation reads both ways on whether the size asked for counts the NUL; one
  // byte more holds the path and its NUL under either, and a return as large as the buffer is
  // then "too small" under either.
  const DWORD need = GetShortPathNameA(ansi->c_str(), nullptr, 0);
  if (need == 0) return std::nullopt;
  std::string shortPath(need + 1, '\0');
  const DWORD got = GetShortPathNameA(ansi->c_str(), shortPath.data(), need + 1);
  if (got == 0 || got > need) return std::nullopt;
  return FromSys(shortPath.data(), std::min<size_t>(got, strlen(shortPath.data())));
}

class Win32FileSystem : public platform::FileSystem {
 public:
  bool CanOpenForRead(const std::string& path) override {
    if (path.empty()) return false;
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, so it counts as unusable.
    Handle h(CreateFileA(SysPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.valid();
  }

  bool OpensAlone(const std::string& path) override {
    if (path.empty()) return false;
    Handle h(CreateFileA(SysPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.valid();
  }

  bool CopyFileWithAttributes(const std::string& from, const std::string& to) override {
    if (!CopyFileA(SysPath(from).c_str(), SysPath(to).c_str(), FALSE)) return false;
    // Wine, for a user who is not root, makes the copy read-only first and then keeps neither
    // hidden nor system on it: the source's attributes go on again, in the order that sticks.
    const platform::AttributeQuery source = GetAttributes(from);
    return source.ok && SetAttributes(to, source.attributes);
  }

  bool DeleteFile(const std::string& path) override { return DeleteFileA(SysPath(path).c_str()) != FALSE; }

  bool DeleteMatching(const std::string& pattern) override {
    const std::string folder = SysPath(paths::PathFolderPart(pattern));
    WIN32_FIND_DATAA data;
    FindHandle find(SysPath(pattern), data);
    if (!find.valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool all = true;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      if (!DeleteFileA((folder + data.cFileName).c_str())) all = false;
    } while (find.Next(data));
    return all;
  }

  std::optional<int64_t> FileLength(const std::string& path) override {
    // GetFileAttributesEx is missing on Windows 95; a directory search gives the same facts.
    if (path.find_first_of("*?") != std::string::npos) return std::nullopt;
    WIN32_FIND_DATAA data;
    FindHandle find(SysPath(path), data);
    if (!find.valid() || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  platform::AttributeQuery GetAttributes(const std::string& path) override {
    platform::AttributeQuery q;
    const DWORD a = GetFileAttributesA(SysPath(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
      q.lastError = GetLastError();
      return q;
    }
    q.ok = true;
    q.attributes = a;
    return q;
  }

  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    // Read-only goes off first and on last: Wine, for a user who is not root, makes the file
    // read-only at once and then cannot store hidden or system, yet reports success. So the
    // result is read back, and what did not stick is a failure, never "set".
    const std::string name = SysPath(path);
    const DWORD proven = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD settable = proven | FILE_ATTRIBUTE_ARCHIVE;
    const auto set = [&](DWORD a) { return SetFileAttributesA(name.c_str(), a == 0 ? FILE_ATTRIBUTE_NORMAL : a) != FALSE; };
    const DWORD before = GetFileAttributesA(name.c_str());
    if (before == INVALID_FILE_ATTRIBUTES) return false;
    if ((before & FILE_ATTRIBUTE_READONLY) && !set(before & settable & ~FILE_ATTRIBUTE_READONLY)) return false;
    if (!set(attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    if ((attributes & FILE_ATTRIBUTE_READONLY) && !set(attributes)) return false;
    const DWORD after = GetFileAttributesA(name.c_str());
    return after != INVALID_FILE_ATTRIBUTES && (after & proven) == (attributes & proven);
  }

  std::vector<platform::DirEntry> Find(const std::string& pattern, uint32_t include) override {
    std::vector<platform::DirEntry> out;
    WIN32_FIND_DATAA data;
    FindHandle find(SysPath(pattern), data);
    if (!find.valid()) return out;
    const DWORD special = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    do {
      if (IsDots(data.cFileName)) continue;
      // As a directory search's attribute filter: normal files always, the others on request.
      if ((data.dwFileAttributes & special & ~include) != 0) continue;
      out.push_back({FromSys(data.cFileName), data.dwFileAttributes,
                     (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    } while (find.Next(data));
    return out;
  }

  std::optional<std::string> ReadWholeFile(const std::string& path) override {
    Handle h(CreateFileA(SysPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return std::nullopt;
    DWORD high = 0;
    const DWORD low = GetFileSize(h.get(), &high);
    if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || low > 0x7FFFFFFF) return std::nullopt;
    std::string bytes(static_cast<size_t>(low), '\0');
    DWORD done = 0;
    size_t at = 0;
    while (at < bytes.size()) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1 << 20));
      if (!ReadFile(h.get(), bytes.data() + at, want, &done, nullptr)) return std::nullopt;
      if (done == 0) break;
      at += done;
    }
    bytes.resize(at);
    return bytes;
  }

  bool ReadInPieces(const std::string& path, const std::function<bool(const std::string& piece)>& take) override {
    Handle h(CreateFileA(SysPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return false;
    std::string piece(64 * 1024, '\0');
    for (;;) {
      DWORD done = 0;
      if (!ReadFile(h.get(), piece.data(), static_cast<DWORD>(piece.size()), &done, nullptr)) return false;
      if (done == 0) return true;
      if (!take(piece.substr(0, done))) return true;
    }
  }

  bool WriteWholeFile(const std::string& path, const std::string& bytes) override {
    // Written beside the target under a temporary name, then moved over it: a failure part-way
    // leaves the old file as it was.
    const std::string target = SysPath(path);
    if (target.empty()) return false;
    // Windows refuses to replace a read-only file; Wine's MoveFileEx would replace it anyway.
    const DWORD existing = GetFileAttributesA(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
      return false;
    }
    const std::string stem = target + ".nemuris-" + std::to_string(GetCurrentProcessId());
    const std::string temp = stem + ".tmp";
    bool ok = false;
    {
      Handle h(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!h.valid()) return false;
      ok = WriteAll(h.get(), bytes) && FlushFileBuffers(h.get());
    }
    if (!ok) {
      DeleteFileA(temp.c_str());
      return false;
    }
    // Windows 9x has no MoveFileEx: the old file steps aside under a name of its own, the new
    // one takes its place, and only then does the old one go. Each step that fails undoes the
    // ones before, so the target always exists, old or new.
    if (existing == INVALID_FILE_ATTRIBUTES) {
      if (MoveFileA(temp.c_str(), target.c_str())) return true;
      DeleteFileA(temp.c_str());
      return false;
    }
    const std::string aside = stem + ".old";
    DeleteFileA(aside.c_str());
    if (!MoveFileA(target.c_str(), aside.c_str())) {
      DeleteFileA(temp.c_str());
      return false;
    }
    if (!MoveFileA(temp.c_str(), target.c_str())) {
      MoveFileA(aside.c_str(), target.c_str());
      DeleteFileA(temp.c_str());
      return false;
    }
    DeleteFileA(aside.c_str());
    return true;
  }

  bool CreateFolder(const std::string& path) override { return CreateDirectoryA(SysPath(path).c_str(), nullptr) != FALSE; }
  bool RemoveFolder(const std::string& path) override { return RemoveDirectoryA(SysPath(path).c_str()) != FALSE; }

  std::optional<std::string> ShortPath(const std::string& path) override { return ShortPathThroughCodePage(path); }

};

}  // namespace

std::unique_ptr<platform::FileSystem> MakeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace nemuris::win32
