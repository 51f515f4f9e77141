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

// GetShortPathNameA in the system code page, as Windows 9x has it: on a FAT volume it gives the
// aliases DOS sees. The path goes to the code page and back through Windows' own tables; a
// character the code page lacks means there is no path to ask for.
std::optional<std::string> ShortPathThroughCodePage(const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return std::nullopt;
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), n, nullptr, &lossy);
  if (lossy) return std::nullopt;
  const DWORD need = GetShortPathNameA(ansi.c_str(), nullptr, 0);
  if (need == 0) return std::nullopt;
  std::string shortPath(need, '\0');
  const DWORD got = GetShortPathNameA(ansi.c_str(), shortPath.data(), need);
  if (got == 0 || got >= need) return std::nullopt;
  const int w = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, shortPath.data(), static_cast<int>(got), nullptr, 0);
  if (w <= 0) return std::nullopt;
  std::wstring back(static_cast<size_t>(w), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, shortPath.data(), static_cast<int>(got), back.data(), w);
  return Utf8(back);
}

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
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != FALSE;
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
    return SetFileAttributesW(Wide(path).c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) != FALSE;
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

  std::optional<std::string> ShortPath(const std::string& path) override { return ShortPathThroughCodePage(path); }

};

}  // namespace

std::unique_ptr<platform::FileSystem> MakeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace nemuris::win32
