// Names DOS cannot open, under Wine: the short-path call of the Win32 layer, and the real
// program backing up through its window and the real Unlha32.dll to a folder with a blank and
// a list under long-named folders. Wine makes up its own aliases (not the ones a FAT volume
// holds), so here the batch can only be shown to hold no long name.
#include "platform/win32/wide.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/frm_main_form.h"
#include "backup/dos_paths.h"
#include "platform/win32/win32_platform.h"
#include "tests/win32/driver/driver.h"
#include "tests/win32/shipped_bin.h"

namespace nemuris {
namespace {

using driver::Process;
// The layer's UTF-16 text as the std::wstring this test's own Windows calls take.
std::wstring Wide(const std::string& utf8) {
  const win32::WideText w = win32::Wide(utf8);
  return std::wstring(w.begin(), w.end());
}

constexpr const char* kKey = "Software\\Kumotobi\\Nemuris";
const DWORD kWait = 30000;

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  CloseHandle(h);
  return ok;
}

std::optional<std::string> ReadBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(h);
  return out;
}

std::string Ansi(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

TEST(Win32ShortPath, GivesEveryLongNameAnAliasDosCanOpen) {
  win32::Win32Platform platform;
  auto& fs = platform.Get().fs;
  auto& codec = platform.Get().codec;
  const std::string base = "C:\\nemuris-short-" + std::to_string(GetCurrentProcessId());
  driver::RemoveFolderTree(Wide(base));
  ASSERT_TRUE(fs.CreateFolder(base));
  ASSERT_TRUE(fs.CreateFolder(base + "\\Long Folder Name"));
  const std::string file = base + "\\Long Folder Name\\年賀状リスト.xls";
  ASSERT_TRUE(fs.WriteWholeFile(file, "the list"));

  const auto alias = fs.ShortPath(file);
  ASSERT_TRUE(alias.has_value());
  EXPECT_TRUE(backup::IsDosPath(codec, *alias)) << *alias;
  EXPECT_EQ("the list", fs.ReadWholeFile(*alias).value_or("<cannot open>")) << *alias;
  const auto folder = fs.ShortPath(base + "\\Long Folder Name\\");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ('\\', folder->back());
  EXPECT_TRUE(backup::IsDosPath(codec, *folder)) << *folder;
  EXPECT_FALSE(fs.ShortPath(base + "\\Not There\\x.txt").has_value());
  EXPECT_FALSE(fs.ShortPath(base + "\\한국어.txt").has_value()) << "no such name in the code page";
  driver::RemoveFolderTree(Wide(base));
}

class DosNamesEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteTreeKey();
    HKEY key;
    RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Machine").c_str(), &key);
    RegSetValueExA(key, "Machine", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegCloseKey(key);
    driver::RemoveFolderTree(kData);
    CreateDirectoryW(kData.c_str(), nullptr);
    for (const wchar_t* f : {L"nemuris.exe", L"Unlha32.dll"}) {
      ASSERT_TRUE(CopyFileW((ShippedBin() + L"\\" + f).c_str(), (kData + L"\\" + f).c_str(), FALSE)) << f;
    }
  }
  void TearDown() override {
    if (started_.handle != nullptr) driver::Kill(started_);
    driver::RemoveFolderTree(kData);
    driver::RemoveFolderTree(L"D:\\My Backup");
    driver::RemoveFolderTree(L"D:\\NEMDN");
  }
  static void DeleteTreeKey() { driver::DeleteRegistryTree(HKEY_CURRENT_USER, kKey); }

  // One backup through the window: the destination typed, Backup clicked, the boxes answered.
  void Backup(HWND main, const std::wstring& destination, bool asked) {
    HWND text = driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "TxtBackUpDir"));
    SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(destination.c_str()));
    PostMessageW(driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "CmdBackUp")), BM_CLICK, 0, 0);
    for (const wchar_t* box : {L"安全かつ正確に", L"にバックアップします"}) {
      HWND h = driver::WaitMessageBox(started_, box, kWait);
      ASSERT_NE(nullptr, h) << Boxes();
      ASSERT_TRUE(driver::PressButton(h, L"OK"));
    }
    if (asked) {
      HWND question = driver::WaitMessageBox(started_, L"次の名前は DOS では読めません", kWait);
      ASSERT_NE(nullptr, question) << Boxes();
      ASSERT_TRUE(driver::PressButton(question, L"はい(&Y)"));
    }
    HWND done = driver::WaitMessageBox(started_, L"バックアップ終了。", 120000);
    ASSERT_NE(nullptr, done) << "never the bare cancel: " << Boxes();
    ASSERT_TRUE(driver::PressButton(done, L"OK"));
  }
  std::string Boxes() {
    std::string out;
    for (HWND h : driver::Windows(started_)) {
      if (driver::ClassOf(h) == L"#32770") out += win32::Utf8(driver::MessageBoxText(h)) + "\n";
    }
    return out;
  }

  const std::wstring kData = L"C:\\nemuris-dosnames";
  Process started_;
};

TEST_F(DosNamesEndToEnd, BackupsToABlankAndFromLongNamesThroughTheRealArchiver) {
  // A list of files under long-named folders, given on the command line.
  const std::wstring docs = kData + L"\\My Documents";
  const std::wstring entries[] = {docs + L"\\年賀状リスト.xls", docs + L"\\long name file.txt"};
  ASSERT_TRUE(CreateDirectoryW(docs.c_str(), nullptr));
  std::string list;
  for (const auto& e : entries) {
    ASSERT_TRUE(WriteBytes(e, "contents of " + Ansi(e)));
    list += Ansi(e) + "\r\n";
  }
  ASSERT_TRUE(WriteBytes(kData + L"\\long.baklst", list));
  // Other programs' files in the temporary folder that the system's search for *.ast finds
  // through their short aliases, or by a name of their own that is no list index: the backups
  // must leave them alone.
  wchar_t tempBuffer[MAX_PATH] = {};
  ASSERT_NE(0u, GetTempPathW(MAX_PATH, tempBuffer));
  const std::wstring temp = tempBuffer;
  const std::wstring others[] = {L"keep.astx", L"notes.asterisk", L"x.ast2", L"keep.ast"};
  for (const auto& name : others) ASSERT_TRUE(WriteBytes(temp + name, Ansi(name)));
  size_t foundByAlias = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((temp + L"*.ast").c_str(), &found);
  for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found) != FALSE) {
    foundByAlias += std::count(std::begin(others), std::end(others), std::wstring(found.cFileName));
  }
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  ASSERT_EQ(std::size(others), foundByAlias) << "the search for *.ast no longer matches short aliases here";

  started_ = driver::Start(kData + L"\\nemuris.exe", L"\"" + kData + L"\\long.baklst\"");
  HWND main = driver::WaitWindow(started_, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);

  // A blank in the destination's name: asked about, and on Yes the archiver makes the program.
  Backup(main, L"D:\\My Backup", true);
  for (const wchar_t* f : {L"My Backup.exe", L"My Backup.bat", L"My Backup.baklst"}) {
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((L"D:\\My Backup\\" + std::wstring(f)).c_str())) << f;
  }
  const auto program = ReadBytes(L"D:\\My Backup\\My Backup.exe");
  ASSERT_TRUE(program.has_value());
  EXPECT_EQ(0u, program->rfind("MZ", 0));

  // A destination DOS can reach: no question, and the batch names the entries by aliases.
  Backup(main, L"D:\\NEMDN\\20001122", false);
  const auto batch = ReadBytes(L"D:\\NEMDN\\20001122\\20001122.bat");
  ASSERT_TRUE(batch.has_value());
  for (const std::wstring& longName : {std::wstring(L"My Documents"), std::wstring(L"年賀状リスト"),
                                       std::wstring(L"long name file"), std::wstring(L"nemuris-dosnames")}) {
    EXPECT_EQ(std::string::npos, batch->find(Ansi(longName))) << win32::Utf8(longName) << " in\n" << *batch;
  }
  // Each copy line's target is a path DOS can open, and it is the listed file.
  win32::Win32Platform platform;
  for (size_t j = 0; j < 2; ++j) {
    const std::string head = "Copy C:\\Comeback\\" + std::to_string(j) + ".ast ";
    const size_t at = batch->find(head);
    ASSERT_NE(std::string::npos, at) << *batch;
    const size_t from = at + head.size();
    const std::string target = *platform.Get().codec.FromSystem(batch->substr(from, batch->find("\r\n", from) - from));
    EXPECT_TRUE(backup::IsDosPath(platform.Get().codec, target)) << target;
    EXPECT_EQ("contents of " + Ansi(entries[j]), ReadBytes(Wide(target)).value_or("<cannot open>")) << target;
  }
  for (const auto& name : others) {
    EXPECT_EQ(Ansi(name), ReadBytes(temp + name).value_or("<gone>")) << win32::Utf8(name);
    DeleteFileW((temp + name).c_str());
  }
  driver::Close(main);
  EXPECT_EQ(0u, driver::WaitExit(started_, kWait));
  started_ = Process{};
}

}  // namespace
}  // namespace nemuris
