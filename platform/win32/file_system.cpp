// Files through the wide Win32 API; one wrapper per call, judgement stays above.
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
  FindHandle(const std::wstring& pattern, WIN32_FIND_DATAW& data) : h_(FindFirstFileW(pattern.c_str(), &data)) {}
  ~FindHandle() {
    if (valid()) FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& data) { return FindNextFileW(h_, &data) != FALSE; }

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

bool IsDots(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

class Win32FileSystem : public platform::FileSystem {
 public:
  bool CanOpenForRead(const std::string& path) override {
    if (path.empty()) return false;
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, so it counts as unusable.
    Handle h(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.valid();
  }

  bool CopyFileWithAttributes(const std::string& from, const std::string& to) override {
    if (!CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE)) return false;
    // Wine, for a user who is not root, makes the copy read-only first and then keeps neither
    // hidden nor system on it: the source's attributes go on again, in the order that sticks.
    const platform::AttributeQuery source = GetAttributes(from);
    return source.ok && SetAttributes(to, source.attributes);
  }

  bool DeleteFile(const std::string& path) override { return DeleteFileW(Wide(path).c_str()) != FALSE; }

  bool DeleteMatching(const std::string& pattern) override {
    const std::wstring folder = Wide(paths::PathFolderPart(pattern));
    WIN32_FIND_DATAW data;
    FindHandle find(Wide(pattern), data);
    if (!find.valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool all = true;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      if (!DeleteFileW((folder + data.cFileName).c_str())) all = false;
    } while (find.Next(data));
    return all;
  }

  std::optional<int64_t> FileLength(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  platform::AttributeQuery GetAttributes(const std::string& path) override {
    platform::AttributeQuery q;
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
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
    const std::wstring wide = Wide(path);
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lost);
    if (size <= 0 || lost) return false;
    std::string name(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, name.data(), size, nullptr, nullptr);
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
    WIN32_FIND_DATAW data;
    FindHandle find(Wide(pattern), data);
    if (!find.valid()) return out;
    const DWORD special = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    do {
      if (IsDots(data.cFileName)) continue;
      // As a directory search's attribute filter: normal files always, the others on request.
      if ((data.dwFileAttributes & special & ~include) != 0) continue;
      out.push_back({Utf8(data.cFileName), data.dwFileAttributes,
                     (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    } while (find.Next(data));
    return out;
  }

  std::optional<std::string> ReadWholeFile(const std::string& path) override {
    Handle h(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return std::nullopt;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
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

  bool WriteWholeFile(const std::string& path, const std::string& bytes) override {
    // Written beside the target under a temporary name, then moved over it: a failure part-way
    // leaves the old file as it was.
    const std::wstring target = Wide(path);
    // Windows refuses to replace a read-only file; Wine's MoveFileEx would replace it anyway.
    const DWORD existing = GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
      return false;
    }
    const std::wstring temp = target + L".nemuris-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    bool ok = false;
    {
      Handle h(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!h.valid()) return false;
      ok = WriteAll(h.get(), bytes) && FlushFileBuffers(h.get());
    }
    if (!ok) {
      DeleteFileW(temp.c_str());
      return false;
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileW(temp.c_str());
      return false;
    }
    return true;
  }

  bool CreateFolder(const std::string& path) override { return CreateDirectoryW(Wide(path).c_str(), nullptr) != FALSE; }

};

}  // namespace

std::unique_ptr<platform::FileSystem> MakeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace nemuris::win32
