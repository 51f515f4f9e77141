// Unlha32.dll as the program uses it: LoadLibrary, GetProcAddress, ANSI command lines in the
// system code page (932 under the project's Wine prefix).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archiver/lzh_archive.h"
#include "archiver/sfx_stub.h"
#include "tests/archiver/samples.h"

namespace nemuris::lzh {
namespace {

using testing::Bytes;
using UnlhaFn = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);
using VersionFn = WORD(WINAPI*)();

std::wstring Wide(const std::string& s) {
  const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
  w.resize(std::size_t(n - 1));
  return w;
}

bool Write(const std::string& path, const Bytes& data) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = data.empty() || (WriteFile(h, data.data(), DWORD(data.size()), &put, nullptr) &&
                                   put == data.size());
  CloseHandle(h);
  return ok;
}

Bytes Read(const std::string& path) {
  Bytes data;
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return data;
  const DWORD size = GetFileSize(h, nullptr);
  data.resize(size);
  DWORD got = 0;
  if (size) ReadFile(h, data.data(), size, &got, nullptr);
  data.resize(got);
  CloseHandle(h);
  return data;
}

// Names in a folder (ANSI).
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string n = fd.cFileName;
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::string& folder) {
  for (const auto& n : Names(folder)) {
    const std::string p = folder + n;
    if (GetFileAttributesA(p.c_str()) & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p + "\\");
    else DeleteFileA(p.c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

void SetLocalTime(const std::string& path, WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
  SYSTEMTIME st = {y, mo, 0, d, h, mi, s, 0};
  FILETIME local, utc;
  SystemTimeToFileTime(&st, &local);
  LocalFileTimeToFileTime(&local, &utc);
  HANDLE f = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  SetFileTime(f, nullptr, nullptr, &utc);
  CloseHandle(f);
}

std::string TempFolder() {
  char buf[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, buf);
  std::string t(buf, n);
  if (t.empty() || t.back() != '\\') t += '\\';
  return t;
}

class Unlha32 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryA("Unlha32.dll");
    if (module_) {
      unlha_ = reinterpret_cast<UnlhaFn>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "Unlha")));
      version_ = reinterpret_cast<VersionFn>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "UnlhaGetVersion")));
    }
  }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
  }
  void SetUp() override {
    ASSERT_NE(module_, nullptr) << "Unlha32.dll not loaded, error " << GetLastError();
    ASSERT_NE(unlha_, nullptr);
    ASSERT_NE(version_, nullptr);
  }

  int Call(const std::string& line, std::string* message = nullptr) {
    char out[4096] = "unchanged";
    const int r = unlha_(nullptr, line.c_str(), out, sizeof out);
    if (message) *message = out;
    return r;
  }

  // Stages 0.ast .. count-1.ast in folder, with times 2000-08-03 10:00 + i minutes.
  static std::vector<Bytes> Stage(const std::string& folder, int count) {
    std::vector<Bytes> data;
    for (int i = 0; i < count; i++) {
      data.push_back(i % 3 == 2 ? testing::Binary(5000 + 2000 * i, i) : testing::Text(3000 + 1500 * i, i));
      const std::string p = folder + std::to_string(i) + ".ast";
      EXPECT_TRUE(Write(p, data.back())) << p;
      SetLocalTime(p, 2000, 8, 3, 10, WORD(i), 0);
    }
    return data;
  }

  // Checks archive (at offset in the file) against the staged files, in numeric order.
  static void ExpectMembers(const std::string& path, std::size_t offset, const std::vector<Bytes>& data) {
    const Bytes image = Read(path);
    std::vector<Member> members;
    ASSERT_EQ(ReadArchive(image.data(), image.size(), offset, &members), ReadResult::kOk) << path;
    ASSERT_EQ(members.size(), data.size());
    for (std::size_t i = 0; i < data.size(); i++) {
      EXPECT_EQ(members[i].name, std::to_string(i) + ".ast");
      EXPECT_TRUE(members[i].data == data[i]) << i;
      const std::uint32_t t = DosDateTime(2000, 8, 3, 10, int(i), 0);
      EXPECT_EQ(members[i].dos_date, t >> 16) << i;
      EXPECT_EQ(members[i].dos_time, t & 0xFFFF) << i;
    }
  }

  static HMODULE module_;
  static UnlhaFn unlha_;
  static VersionFn version_;
};

HMODULE Unlha32::module_ = nullptr;
UnlhaFn Unlha32::unlha_ = nullptr;
VersionFn Unlha32::version_ = nullptr;

TEST_F(Unlha32, Version) { EXPECT_EQ(version_(), 100); }

TEST_F(Unlha32, TheBackupCommandLines) {
  const std::string tmp = TempFolder();
  for (const auto& n : Names(tmp))
    if (n.size() > 4 && n.substr(n.size() - 4) == ".ast") DeleteFileA((tmp + n).c_str());
  const auto data = Stage(tmp, 12);
  std::string message;
  ASSERT_EQ(Call("a " + tmp + "20000803.lzh " + tmp + "*.ast", &message), 0) << message;
  ExpectMembers(tmp + "20000803.lzh", 0, data);
  ASSERT_EQ(Call("s -gu1 " + tmp + "20000803.lzh " + tmp + " -gr20000803.exe", &message), 0) << message;
  const Bytes exe = Read(tmp + "20000803.exe"), arc = Read(tmp + "20000803.lzh");
  ASSERT_EQ(exe.size(), kSfxStubSize + arc.size());
  EXPECT_TRUE(std::equal(kSfxStub, kSfxStub + kSfxStubSize, exe.begin()));
  ExpectMembers(tmp + "20000803.exe", kSfxStubSize, data);
  EXPECT_NE(message.find("11.ast"), std::string::npos) << message;
  // Run again: the outputs are replaced.
  EXPECT_EQ(Call("a " + tmp + "20000803.lzh " + tmp + "*.ast"), 0);
  EXPECT_EQ(Call("s -gu1 " + tmp + "20000803.lzh " + tmp + " -gr20000803.exe"), 0);
  for (int i = 0; i < 12; i++) DeleteFileA((tmp + std::to_string(i) + ".ast").c_str());
  DeleteFileA((tmp + "20000803.lzh").c_str());
  DeleteFileA((tmp + "20000803.exe").c_str());
}

TEST_F(Unlha32, FoldersWithBlanksAndShiftJisTrailBytes) {
  ASSERT_EQ(GetACP(), 932u) << "the Wine prefix should run with code page 932";
  const std::string tmp = TempFolder();
  const struct {
    const char* what;
    std::string folder;  // ANSI
  } cases[] = {
      {"blank", "nemuris lzh test"},
      // 表ソ能: each character's second byte is 0x5C, the backslash
      {"trail bytes", "\x95\x5C\x83\x5C\x94\x5C"},
      {"both", "\x95\x5C \x83\x5C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = tmp + c.folder + "\\";
    RemoveTree(dir);
    ASSERT_TRUE(CreateDirectoryW(Wide(tmp + c.folder).c_str(), nullptr));
    const auto data = Stage(dir, 3);
    // A member whose own name ends in a trail byte 0x5C: 表.ast
    const Bytes extra = testing::Text(4000, 99);
    ASSERT_TRUE(Write(dir + "\x95\x5C.ast", extra));
    std::string message;
    ASSERT_EQ(Call("a \"" + dir + "b.lzh\" \"" + dir + "*.ast\"", &message), 0) << message;
    ASSERT_EQ(Call("s -gu1 \"" + dir + "b.lzh\" \"" + dir + "\" -grb.exe", &message), 0) << message;
    ASSERT_EQ(Call("s -gu1 \"" + dir + "b.lzh\" \"" + tmp + c.folder + "\" -grc.exe", &message), 0) << message;
    for (const char* name : {"b.lzh", "b.exe", "c.exe"}) {
      const Bytes image = Read(dir + name);
      const std::size_t offset = name[0] == 'b' && name[2] == 'l' ? 0 : kSfxStubSize;
      std::vector<Member> members;
      ASSERT_EQ(ReadArchive(image.data(), image.size(), offset, &members), ReadResult::kOk) << name;
      ASSERT_EQ(members.size(), 4u) << name;
      for (int i = 0; i < 3; i++) EXPECT_TRUE(members[std::size_t(i)].data == data[std::size_t(i)]);
      EXPECT_EQ(members[3].name, "\x95\x5C.ast");
      EXPECT_TRUE(members[3].data == extra);
    }
    // Everything landed in the folder, nothing beside it.
    EXPECT_EQ(Names(dir).size(), 7u);
    RemoveTree(dir);
  }
}

TEST_F(Unlha32, ErrorResults) {
  const std::string tmp = TempFolder();
  const std::string dir = tmp + "nemuris-lzh-errors\\";
  RemoveTree(dir);
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  Stage(dir, 2);
  ASSERT_EQ(Call("a " + dir + "good.lzh " + dir + "*.ast"), 0);
  Bytes bad = Read(dir + "good.lzh");
  bad[bad.size() / 2] ^= 0x21;
  ASSERT_TRUE(Write(dir + "bad.lzh", bad));
  const Bytes old(999, 'k');
  ASSERT_TRUE(Write(dir + "x.exe", old));
  ASSERT_TRUE(Write(dir + "x.lzh", old));
  const struct {
    std::string line;
    int want;
  } cases[] = {
      {"", 1},
      {"q " + dir + "x.lzh", 1},
      {"a \"" + dir + "x.lzh", 1},
      {"a", 3},
      {"a " + dir + "x.lzh", 3},
      {"a -zz " + dir + "x.lzh " + dir + "*.ast", 2},
      {"a " + dir + "x.lzh " + dir + "*.none", 4},
      {"a " + dir + "x.lzh " + dir + "nofolder\\*.ast", 4},
      {"a " + dir + "nofolder\\x.lzh " + dir + "*.ast", 6},
      {"s -gu1 " + dir + "good.lzh " + dir, 3},
      {"s -gu9 " + dir + "good.lzh " + dir + " -grx.exe", 2},
      {"s -gu1 " + dir + "none.lzh " + dir + " -grx.exe", 5},
      {"s -gu1 " + dir + "bad.lzh " + dir + " -grx.exe", 7},
      {"s -gu1 " + dir + "good.lzh " + dir + "nofolder\\ -grx.exe", 6},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Call(c.line, &message), c.want) << c.line;
    EXPECT_NE(message, "unchanged") << c.line;
    // nothing half written, nothing replaced
    EXPECT_TRUE(Read(dir + "x.exe") == old) << c.line;
    EXPECT_TRUE(Read(dir + "x.lzh") == old) << c.line;
    EXPECT_EQ(Names(dir).size(), 6u) << c.line;
  }
  // Output buffer: none at all, or too small (cut and terminated).
  EXPECT_EQ(unlha_(nullptr, "q", nullptr, 0), 1);
  char small[6];
  std::fill(small, small + 6, 'z');
  EXPECT_EQ(unlha_(nullptr, "q", small, 5), 1);
  EXPECT_EQ(std::string(small).size(), 4u);
  EXPECT_EQ(small[5], 'z');
  EXPECT_EQ(unlha_(nullptr, nullptr, nullptr, 0), 1);
  RemoveTree(dir);
}

// Other programs give the files one by one: a name is looked up by itself, in any case, and
// must be a file; the member keeps the name and time the folder has; a file named twice, or
// also matched by a pattern, is added once.
TEST_F(Unlha32, NamesGivenOneByOne) {
  const std::string dir = TempFolder() + "nemuris-lzh-names\\";
  RemoveTree(dir);
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  const auto data = Stage(dir, 3);
  ASSERT_TRUE(CreateDirectoryA((dir + "sub.ast").c_str(), nullptr));
  const struct {
    std::vector<std::string> names;
    int want;
  } cases[] = {
      {{"2.ast", "0.ast", "1.ast"}, 0},
      {{"2.AST", "0.ast", "1.ast"}, 0},
      {{"0.ast", "1.ast", "2.ast", "0.ast", "*.ast", "1.AST"}, 0},
      {{"0.ast", "sub.ast"}, 4},
      {{"0.ast", "none.ast"}, 4},
  };
  for (const auto& c : cases) {
    std::string line = "a " + dir + "x.lzh";
    for (const auto& n : c.names) line += " " + dir + n;
    SCOPED_TRACE(line);
    DeleteFileA((dir + "x.lzh").c_str());
    std::string message;
    ASSERT_EQ(Call(line, &message), c.want) << message;
    if (c.want == 0) ExpectMembers(dir + "x.lzh", 0, data);
  }
  RemoveTree(dir);
}

TEST_F(Unlha32, ReplacesAndRefusesWithoutLosingTheOldArchive) {
  // A second run replaces the archive in place (the move that must also work on 9x); a member
  // one byte past 2 GiB - 1 (a sparse file: SetEndOfFile) is refused with 8, the old archive
  // kept and no temporary left beside it.
  const std::string dir = TempFolder() + "nemuris-lzh-limit\\";
  RemoveTree(dir);
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  const auto data = Stage(dir, 2);
  ASSERT_EQ(Call("a " + dir + "x.lzh " + dir + "*.ast"), 0);
  ASSERT_EQ(Call("a " + dir + "x.lzh " + dir + "*.ast"), 0);
  ExpectMembers(dir + "x.lzh", 0, data);
  const Bytes old = Read(dir + "x.lzh");
  HANDLE h = CreateFileA((dir + "2.ast").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LONG high = 0;
  ASSERT_NE(SetFilePointer(h, LONG(0x80000000u), &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  ASSERT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
  std::string message;
  EXPECT_EQ(Call("a " + dir + "x.lzh " + dir + "*.ast", &message), 8) << message;
  EXPECT_NE(message.find("2.ast"), std::string::npos) << message;
  EXPECT_TRUE(Read(dir + "x.lzh") == old);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"0.ast", "1.ast", "2.ast", "x.lzh"}));
  RemoveTree(dir);
}

}  // namespace
}  // namespace nemuris::lzh
