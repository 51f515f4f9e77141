// Win32 file access. Paths arrive in the ANSI code page (932 on Japanese Windows) and are
// converted to UTF-16 at once, so splitting and matching never see a Shift-JIS trail byte
// 0x5C as a backslash; the files are reached through the A functions, which Windows 95/98 have.
#include <windows.h>

#include <algorithm>

#include "archiver/archive_files.h"

namespace nemuris::lzh {
namespace {

std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(std::size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), &w[0], n);
  return w;
}

// ANSI form of w; false when some character has none.
bool Narrow(const std::wstring& w, std::string* out) {
  out->clear();
  if (w.empty()) return true;
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0) return false;
  out->assign(std::size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), &(*out)[0], n, nullptr, &lossy);
  return !lossy;
}

std::string NarrowOr(const std::wstring& w) {
  std::string s;
  Narrow(w, &s);
  return s;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of the folder part, separator included ("C:" counts as a folder too).
std::size_t FolderLength(const std::wstring& p) {
  for (std::size_t i = p.size(); i > 0; i--)
    if (IsSeparator(p[i - 1]) || p[i - 1] == L':') return i;
  return 0;
}

// Case folding of ASCII letters, as FAT compares short names (CharUpperW is a stub on 9x).
wchar_t Fold(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; }

class Win32Files : public ArchiveFiles {
 public:
  bool Expand(const std::string& pattern, std::vector<FoundFile>* out) override {
    out->clear();
    const std::wstring p = Wide(pattern);
    const std::size_t fl = FolderLength(p);
    const std::wstring folder = p.substr(0, fl);
    std::wstring design = p.substr(fl);
    if (design == L"*.*") design = L"*";
    if (design.empty()) return false;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(NarrowOr(folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::wstring name = Wide(fd.cFileName);
      std::string narrow = fd.cFileName;
      if (narrow.find('?') != std::string::npos && fd.cAlternateFileName[0]) {
        narrow = fd.cAlternateFileName;  // no ANSI form of the long name: the short name has one
        name = Wide(narrow);
      }
      if (!WildcardMatch(design.c_str(), name.c_str(), Fold)) continue;
      FILETIME local;
      WORD date = 0, time = 0;
      FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
      if (!FileTimeToDosDateTime(&local, &date, &time)) {
        date = (1 << 5) | 1;  // before 1980: 1980-01-01
        time = 0;
      }
      out->push_back({NarrowOr(folder + name), narrow, std::uint32_t(date) << 16 | time});
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
  }

  bool ReadAll(const std::string& path, std::vector<std::uint8_t>* data) override {
    data->clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(h, &high);
    bool ok = !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) && high == 0 && low < (DWORD(1) << 31);
    if (ok) {
      data->resize(std::size_t(low));
      std::size_t done = 0;
      while (ok && done < data->size()) {
        DWORD got = 0;
        const DWORD want = DWORD(std::min<std::size_t>(data->size() - done, 1u << 24));
        ok = ReadFile(h, data->data() + done, want, &got, nullptr) && got > 0;
        done += got;
      }
    }
    CloseHandle(h);
    return ok;
  }

  std::string Join(const std::string& folder, const std::string& name) override {
    std::wstring f = Wide(folder);
    if (!f.empty() && !IsSeparator(f.back()) && f.back() != L':') f += L'\\';
    return NarrowOr(f + Wide(name));
  }

  bool WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& data,
                      std::string* temp) override {
    const std::wstring t = Wide(target);
    std::wstring folder = t.substr(0, FolderLength(t));
    if (folder.empty()) folder = L".";
    char buf[MAX_PATH + 16];
    if (!GetTempFileNameA(NarrowOr(folder).c_str(), "lzh", 0, buf)) return false;
    HANDLE h = CreateFileA(buf, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DeleteFileA(buf);
      return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < data.size()) {
      DWORD put = 0;
      const DWORD want = DWORD(std::min<std::size_t>(data.size() - done, 1u << 24));
      ok = WriteFile(h, data.data() + done, want, &put, nullptr) && put == want;
      done += put;
    }
    ok = FlushFileBuffers(h) && ok;
    ok = CloseHandle(h) && ok;
    if (!ok) {
      DeleteFileA(buf);
      return false;
    }
    *temp = buf;
    return true;
  }

  bool Replace(const std::string& temp, const std::string& target) override {
    const DWORD attr = GetFileAttributesA(target.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Windows 9x has no MoveFileEx: delete, then rename.
    if (attr != INVALID_FILE_ATTRIBUTES && !DeleteFileA(target.c_str())) return false;
    return MoveFileA(temp.c_str(), target.c_str()) != 0;
  }

  void Remove(const std::string& path) override { DeleteFileA(path.c_str()); }
};

}  // namespace

std::unique_ptr<ArchiveFiles> MakeSystemFiles() { return std::make_unique<Win32Files>(); }

}  // namespace nemuris::lzh
