// Win32 file access over the ANSI functions, which every Windows from 95 on implements (the
// wide ones are stubs that fail on 95, 98 and Me). Paths stay in the ANSI code page (932 on
// Japanese Windows); where a path is split, it is walked character by character with
// IsDBCSLeadByte, so a Shift-JIS trail byte 0x5C is never taken for a backslash.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "archiver/archive_files.h"

namespace nemuris::lzh {
namespace {

// Calls f(index, is_single_byte) for each character of s.
template <class F>
void EachChar(const std::string& s, F f) {
  for (std::size_t i = 0; i < s.size();) {
    const bool lead = IsDBCSLeadByte(BYTE(s[i])) && i + 1 < s.size();
    f(i, !lead);
    i += lead ? 2 : 1;
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Length of the folder part, separator included ("C:" counts as a folder too).
std::size_t FolderLength(const std::string& p) {
  std::size_t n = 0;
  EachChar(p, [&](std::size_t i, bool single) {
    if (single && (IsSeparator(p[i]) || p[i] == ':')) n = i + 1;
  });
  return n;
}

// Whether the last character is a separator or a drive colon.
bool EndsInFolderMark(const std::string& p) {
  bool mark = false;
  EachChar(p, [&](std::size_t i, bool single) {
    mark = single && (IsSeparator(p[i]) || p[i] == ':');
  });
  return mark;
}

bool HasQuestionMark(const char* name) {
  const std::string s = name;
  bool found = false;
  EachChar(s, [&](std::size_t i, bool single) { found = found || (single && s[i] == '?'); });
  return found;
}

// The name in upper case (the system's own rule for the code page) as UTF-16 with its closing
// NUL, so that the wildcard match sees whole characters. A vector, not std::wstring: that would
// link the C++ library's whole prebuilt wide string into the DLL for this one use.
std::vector<wchar_t> MatchForm(const std::string& s) {
  std::vector<wchar_t> w(1, L'\0');
  if (s.empty()) return w;
  std::string upper = s;
  CharUpperBuffA(&upper[0], DWORD(upper.size()));
  const int n = MultiByteToWideChar(CP_ACP, 0, upper.data(), int(upper.size()), nullptr, 0);
  if (n <= 0) return w;
  w.assign(std::size_t(n) + 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, upper.data(), int(upper.size()), w.data(), n);
  return w;
}

wchar_t Same(wchar_t c) { return c; }

class Win32Source : public ByteSource {
 public:
  explicit Win32Source(HANDLE h) : h_(h) {}
  ~Win32Source() override { CloseHandle(h_); }
  long Read(std::uint8_t* buf, std::size_t n) override {
    DWORD got = 0;
    const DWORD want = DWORD(std::min<std::size_t>(n, 1u << 24));
    if (!ReadFile(h_, buf, want, &got, nullptr)) return -1;
    return long(got);
  }
  bool Rewind() override { return SetFilePointer(h_, 0, nullptr, FILE_BEGIN) == 0; }

 private:
  HANDLE h_;
};

bool SeekTo(HANDLE h, std::uint64_t offset) {
  LONG high = LONG(offset >> 32);
  const DWORD low = SetFilePointer(h, LONG(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

// Writes through a buffer; a failed write is remembered and reported by Close().
class Win32Output : public BufferedOutput {
 public:
  explicit Win32Output(HANDLE h) : h_(h) {}
  ~Win32Output() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }

 private:
  bool WriteOut(const std::uint8_t* p, std::size_t n) override {
    while (n > 0) {
      const DWORD want = DWORD(std::min<std::size_t>(n, 1u << 24));
      DWORD put = 0;
      if (!WriteFile(h_, p, want, &put, nullptr) || put != want) return false;
      p += put;
      n -= put;
    }
    return true;
  }
  bool SeekOut(std::uint64_t offset) override { return SeekTo(h_, offset); }
  bool Finish(std::uint64_t size, bool written) override {
    bool ok = written && SeekTo(h_, size) && SetEndOfFile(h_) && FlushFileBuffers(h_);
    ok = CloseHandle(h_) && ok;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }
  HANDLE h_;
};

bool Exists(const std::string& path, DWORD* attr) {
  *attr = GetFileAttributesA(path.c_str());
  return *attr != INVALID_FILE_ATTRIBUTES;
}

// Adds the found entry to out when it is a file whose name matches want; true when it did.
bool Take(const std::string& folder, const std::vector<wchar_t>& want, const WIN32_FIND_DATAA& fd,
          std::vector<FoundFile>* out) {
  if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // On NT a name with no ANSI form arrives with '?' in it; its short name has one.
  std::string name = fd.cFileName;
  if (HasQuestionMark(fd.cFileName) && fd.cAlternateFileName[0]) name = fd.cAlternateFileName;
  if (!WildcardMatch(want.data(), MatchForm(name).data(), Same)) return false;
  FILETIME local;
  WORD date = 0, time = 0;
  FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
  if (!FileTimeToDosDateTime(&local, &date, &time)) {
    date = (1 << 5) | 1;  // before 1980: 1980-01-01
    time = 0;
  }
  out->push_back({folder + name, name, std::uint32_t(date) << 16 | time});
  return true;
}

class Win32Files : public ArchiveFiles {
 public:
  bool Expand(const std::string& pattern, std::vector<FoundFile>* out) override {
    out->clear();
    const std::size_t fl = FolderLength(pattern);
    const std::string folder = pattern.substr(0, fl);
    std::string design = pattern.substr(fl);
    if (design == "*.*") design = "*";
    if (design.empty()) return false;
    const std::vector<wchar_t> want = MatchForm(design);
    WIN32_FIND_DATAA fd;
    // A plain name (no wildcard) is looked up by itself, not by listing the whole folder: a
    // program that names thousands of files one by one would otherwise list it once per name.
    // Only a case-insensitive folder holds one file of that name; what the lookup finds still
    // passes the same test as a listed entry, and anything else (a folder, a name that found
    // its short form) falls back to the listing.
    if (design.find_first_of("*?") == std::string::npos) {
      HANDLE one = FindFirstFileA((folder + design).c_str(), &fd);
      if (one != INVALID_HANDLE_VALUE) {
        FindClose(one);
        if (Take(folder, want, fd, out)) return true;
      }
    }
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      return e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES;
    }
    do {
      Take(folder, want, fd, out);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
  }

  std::unique_ptr<ByteSource> OpenRead(const std::string& path, std::uint64_t* size) override {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    const DWORD low = GetFileSize(h, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
      CloseHandle(h);
      return nullptr;
    }
    *size = std::uint64_t(high) << 32 | low;
    return std::make_unique<Win32Source>(h);
  }

  bool ReadAll(const std::string& path, std::vector<std::uint8_t>* data) override {
    data->clear();
    std::uint64_t size = 0;
    auto in = OpenRead(path, &size);
    if (!in || size >= (std::uint64_t(1) << 31)) return false;
    data->resize(std::size_t(size));
    std::size_t done = 0;
    while (done < data->size()) {
      const long got = in->Read(data->data() + done, data->size() - done);
      if (got <= 0) return false;
      done += std::size_t(got);
    }
    return true;
  }

  std::string Join(const std::string& folder, const std::string& name) override {
    if (folder.empty() || EndsInFolderMark(folder)) return folder + name;
    return folder + "\\" + name;
  }

  std::unique_ptr<OutputFile> CreateTemporary(const std::string& target, std::string* temp) override {
    temp->clear();
    std::string folder = target.substr(0, FolderLength(target));
    if (folder.empty()) folder = ".";
    char buf[MAX_PATH + 16];
    if (!GetTempFileNameA(folder.c_str(), "lzh", 0, buf)) return nullptr;
    HANDLE h = CreateFileA(buf, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DeleteFileA(buf);
      return nullptr;
    }
    *temp = buf;
    return std::make_unique<Win32Output>(h);
  }

  bool WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& data,
                      std::string* temp) override {
    auto out = CreateTemporary(target, temp);
    if (!out) return false;
    const bool ok = out->Write(data.data(), data.size()) && out->Close(data.size());
    if (!ok) {
      out.reset();
      DeleteFileA(temp->c_str());
      temp->clear();
    }
    return ok;
  }

  // Puts temp in place of target without ever losing both. NT replaces in one step
  // (MoveFileExA, looked up so that the DLL still loads where it is missing); Windows 9x has
  // no such call, so the old target is first renamed aside, and renamed back if the move fails.
  bool Replace(const std::string& temp, const std::string& target) override {
    DWORD attr;
    const bool exists = Exists(target, &attr);
    if (exists && (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!exists) return MoveFileA(temp.c_str(), target.c_str()) != 0;
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const MoveFileExFn move_ex =
        kernel ? reinterpret_cast<MoveFileExFn>(
                     reinterpret_cast<void (*)()>(GetProcAddress(kernel, "MoveFileExA")))
               : nullptr;
    if (move_ex && move_ex(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    std::string folder = target.substr(0, FolderLength(target));
    if (folder.empty()) folder = ".";
    char aside[MAX_PATH + 16];
    if (!GetTempFileNameA(folder.c_str(), "lzo", 0, aside)) return false;
    DeleteFileA(aside);  // MoveFile wants a free name
    if (!MoveFileA(target.c_str(), aside)) return false;
    if (!MoveFileA(temp.c_str(), target.c_str())) {
      MoveFileA(aside, target.c_str());
      return false;
    }
    DeleteFileA(aside);
    return true;
  }

  void Remove(const std::string& path) override { DeleteFileA(path.c_str()); }
};

}  // namespace

std::unique_ptr<ArchiveFiles> MakeSystemFiles() { return std::make_unique<Win32Files>(); }

}  // namespace nemuris::lzh
