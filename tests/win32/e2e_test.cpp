// The real nemuris.exe under Wine, driven from outside through window messages: start-up,
// the initial list, a second instance, a missing archiver library, closing and Uninstall.
#include "platform/win32/wide.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/frm_main_form.h"
#include "settings/frm_settings.h"
#include "tests/win32/driver/driver.h"
#include "tests/win32/shipped_bin.h"

namespace nemuris {
namespace {

using driver::Process;

constexpr const char* kKey = "Software\\Kumotobi\\Nemuris";
const std::wstring kInstall = L"C:\\nemuris-e2e";
const DWORD kWait = 30000;

int ControlId(const std::string& name) { return driver::ControlIdOf(app::FrmMainSpec(), name); }
int MenuId(const std::string& name) { return driver::MenuIdOf(app::FrmMainSpec(), name); }

std::optional<std::string> RegText(const std::string& section, const std::string& value) {
  HKEY key;
  if (RegOpenKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\" + section).c_str(), &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  char data[1024] = {};
  DWORD size = sizeof data;
  const LONG r = RegQueryValueExA(key, value.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return std::string(data);
}

bool KeyExists() {
  HKEY key;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void SetMachine(const char* value) {
  HKEY key;
  RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Machine").c_str(), &key);
  RegSetValueExA(key, "Machine", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

std::vector<std::wstring> ListEntries(HWND main) {
  return driver::ListItems(driver::ChildById(main, ControlId("LstBackUpFiles")));
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    driver::DeleteRegistryTree(HKEY_CURRENT_USER, kKey);
    CreateDirectoryW(kInstall.c_str(), nullptr);
    for (const wchar_t* f : {L"nemuris.exe", L"Unlha32.dll"}) {
      ASSERT_TRUE(CopyFileW((ShippedBin() + L"\\" + f).c_str(), (kInstall + L"\\" + f).c_str(), FALSE)) << f;
    }
    DeleteFileW((kInstall + L"\\Default.baklst").c_str());
  }
  void TearDown() override {
    for (auto& p : started_) driver::Kill(p);
  }
  Process Start(const std::wstring& args = L"", const std::wstring& exe = kInstall + L"\\nemuris.exe") {
    Process p = driver::Start(exe, args);
    started_.push_back(p);
    return p;
  }
  // A first start asks for the machine settings before anything else; OK opens the dialog.
  void AnswerFirstStart(const Process& p) {
    HWND box = driver::WaitMessageBox(p, L"はじめに機種設定を行ってください。", kWait);
    ASSERT_NE(nullptr, box);
    driver::PressButton(box, L"OK");
  }
  // Closes the main window the way its close box does and waits for the program to end.
  void CloseAndWait(const Process& p, HWND main) {
    driver::Close(main);
    EXPECT_EQ(0u, driver::WaitExit(p, kWait));
  }
  std::vector<Process> started_;
};

TEST_F(EndToEnd, FirstStartProposesTheDatedFolderAndShowsThePreset) {
  Process p = Start();
  ASSERT_NO_FATAL_FAILURE(AnswerFirstStart(p));
  // The settings dialog opens on its machine page; OK stores all eight values.
  HWND dialog = driver::WaitWindow(p, L"NemurisForm", L"オプション", kWait);
  ASSERT_NE(nullptr, dialog);
  HWND tabs = driver::ChildByClass(dialog, WC_TABCONTROLW);
  ASSERT_NE(nullptr, tabs);
  EXPECT_EQ(2, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  EXPECT_TRUE(driver::PressButton(dialog, L"OK"));
  const DWORD until = GetTickCount() + kWait;
  while (IsWindow(dialog) && GetTickCount() < until) Sleep(50);
  EXPECT_FALSE(IsWindow(dialog));
  const std::pair<const char*, const char*> stored[] = {
      {"Settings", "DefaultDirNameDate"}, {"Settings", "BeforeBackupTest"}, {"Settings", "AfterBackup"},
      {"Settings", "ResFilesCopy"},       {"Machine", "Machine"},           {"Machine", "FDDriveCount"},
      {"Machine", "FDDrive"}};
  for (const auto& [section, value] : stored) EXPECT_TRUE(RegText(section, value).has_value()) << value;
  EXPECT_EQ("1", RegText("Machine", "Machine").value_or("<missing>"));  // a PC/AT keyboard
  EXPECT_EQ("False", RegText("Settings", "ResFilesCopy").value_or("<missing>"));
  char winA[MAX_PATH];
  GetWindowsDirectoryA(winA, MAX_PATH);
  EXPECT_EQ(std::string(winA) + "\\Nemuris", RegText("Settings", "DefaultDirName").value_or("<missing>"));
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);

  wchar_t win[MAX_PATH];
  GetWindowsDirectoryW(win, MAX_PATH);
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t date[16];
  swprintf(date, 16, L"%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
  HWND text = driver::ChildById(main, ControlId("TxtBackUpDir"));
  const std::wstring proposal = std::wstring(win) + L"\\Nemuris\\" + date;
  EXPECT_EQ(proposal, driver::Text(text));
  DWORD start = 1, end = 0;
  SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(proposal.size(), end);

  const std::wstring w(win);
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\Autoexec.bat", L"C:\\Config.sys", w + L"\\Win.ini", w + L"\\System.ini",
                                       w + L"\\System.dat", w + L"\\User.dat"}),
            ListEntries(main));

  CloseAndWait(p, main);
  EXPECT_EQ("244", RegText("Settings", "Version").value_or("<missing>"));
  EXPECT_EQ("C:\\nemuris-e2e", RegText("Directory", "InstallDir").value_or("<missing>"));
  EXPECT_TRUE(RegText("WindowPos", "Top").has_value());
  EXPECT_TRUE(RegText("WindowPos", "Left").has_value());
  EXPECT_EQ("0", RegText("Settings", "FdBackup").value_or("<missing>"));
}

TEST_F(EndToEnd, ListFileOnTheCommandLineInLongAndShortForm) {
  SetMachine("1");
  const std::wstring folder = kInstall + L"\\My Lists";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring list = folder + L"\\Weekly backup.baklst";
  HANDLE h = CreateFileW(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const char bytes[] = "C:\\Autoexec.bat\r\nC:\\Config.sys\r\n";
  DWORD done = 0;
  WriteFile(h, bytes, sizeof bytes - 1, &done, nullptr);
  CloseHandle(h);
  wchar_t shortPath[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameW(list.c_str(), shortPath, MAX_PATH), 0u);
  ASSERT_NE(list, std::wstring(shortPath));

  for (const std::wstring& args : {L"\"" + list + L"\"", std::wstring(shortPath)}) {
    Process p = Start(args);
    HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\Autoexec.bat", L"C:\\Config.sys"}), ListEntries(main)) << args;
    CloseAndWait(p, main);
  }
}

// A list line longer than any path is refused with its line number by the real program, at
// start-up (a 600-character line: the window then opens with the preset) and under /B (a
// 3,000-character line: the automatic run ends with the code of a list it cannot read). Such a
// line once overran the list box's text buffer under Wine and ended the program.
TEST_F(EndToEnd, ListLinesLongerThanAnyPathAreRefusedWithTheirLineNumber) {
  SetMachine("1");
  const struct {
    std::wstring name;
    std::string bytes;
    std::wstring arguments;
    std::wstring reason;
  } cases[] = {
      {L"\\six hundred.baklst", "C:\\Autoexec.bat\r\nC:\\Config.sys\r\nC:\\" + std::string(597, 'x') + "\r\n", L"",
       L"3 行目が長すぎます。"},
      {L"\\three thousand.baklst", "C:\\" + std::string(2997, 'y'), L"/B ", L"1 行目が長すぎます。"},
  };
  for (const auto& c : cases) {
    const std::wstring list = kInstall + c.name;
    HANDLE h = CreateFileW(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &done, nullptr));
    CloseHandle(h);
    Process p = Start(c.arguments + L"\"" + list + L"\"");
    HWND box = driver::WaitMessageBox(p, c.reason, kWait);
    ASSERT_NE(nullptr, box) << c.reason;
    EXPECT_NE(std::wstring::npos, driver::MessageBoxText(box).find(L"リストファイルを読み込めませんでした。"));
    EXPECT_NE(std::wstring::npos, driver::MessageBoxText(box).find(list));
    driver::PressButton(box, L"OK");
    if (c.arguments.empty()) {
      HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
      ASSERT_NE(nullptr, main);
      EXPECT_EQ(6u, ListEntries(main).size()) << "the preset";
      CloseAndWait(p, main);
    } else {
      EXPECT_EQ(4u, driver::WaitExit(p, kWait)) << "a list it cannot read";
    }
    DeleteFileW(list.c_str());
  }
}

// A position stored on a larger screen opens the window inside the work area; closed while
// minimised (Windows parks it at -32000 pixels), the window stores where it comes back to.
TEST_F(EndToEnd, WindowOpensOnTheScreenAndStoresItsRestoredPlaceWhenClosedMinimised) {
  SetMachine("1");
  for (const char* edge : {"Top", "Left"}) {
    HKEY key;
    RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\WindowPos").c_str(), &key);
    RegSetValueExA(key, edge, 0, REG_SZ, reinterpret_cast<const BYTE*>("30000"), 6);  // 2000 pixels
    RegCloseKey(key);
  }
  Process p = Start();
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  RECT area, rc;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(main, &rc);
  EXPECT_GE(rc.left, area.left);
  EXPECT_GE(rc.top, area.top);
  EXPECT_LE(rc.right, area.right);
  EXPECT_LE(rc.bottom, area.bottom);

  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  const DWORD until = GetTickCount() + kWait;
  while (!IsIconic(main) && GetTickCount() < until) Sleep(50);
  ASSERT_TRUE(IsIconic(main));
  CloseAndWait(p, main);
  HDC dc = GetDC(nullptr);
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(std::to_string(MulDiv(rc.top, 1440, dpiY)), RegText("WindowPos", "Top").value_or("<missing>"));
  EXPECT_EQ(std::to_string(MulDiv(rc.left, 1440, dpiX)), RegText("WindowPos", "Left").value_or("<missing>"));
}

TEST_F(EndToEnd, SecondInstanceIsRefused) {
  SetMachine("1");
  Process first = Start();
  HWND main = driver::WaitWindow(first, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  Process second = Start();
  HWND box = driver::WaitMessageBox(second, L"「ねむりす」はすでに起動されています。", kWait);
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(driver::PressButton(box, L"OK"));
  EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), driver::WaitExit(second, kWait));
  EXPECT_EQ(nullptr, driver::WaitWindow(second, L"NemurisForm", L"", 500));
  CloseAndWait(first, main);
}

TEST_F(EndToEnd, WithoutTheArchiverLibraryTheWindowNeverAppears) {
  const std::wstring alone = kInstall + L"\\alone";
  CreateDirectoryW(alone.c_str(), nullptr);
  CopyFileW((kInstall + L"\\nemuris.exe").c_str(), (alone + L"\\nemuris.exe").c_str(), FALSE);
  Process p = Start(L"", alone + L"\\nemuris.exe");
  HWND box = driver::WaitMessageBox(p, L"「Unlha32.dll」が見つかりません。", kWait);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(nullptr, driver::WaitWindow(p, L"NemurisForm", L"", 200));
  EXPECT_TRUE(driver::PressButton(box, L"いいえ(&N)"));
  EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), driver::WaitExit(p, kWait));
  EXPECT_FALSE(KeyExists());
}

// Other programs install a DLL of the same name into the Windows SYSTEM folder, and the current
// folder is on the search path too: a library in either place is not the one beside the program,
// so a program without its own still reports it missing.
TEST_F(EndToEnd, ALibraryOfTheSameNameElsewhereOnTheSearchPathIsNotUsed) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
  const std::wstring alone = kInstall + L"\\alone", current = kInstall + L"\\current";
  for (const std::wstring& folder : {alone, current}) {
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << folder;
  }
  ASSERT_TRUE(CopyFileW((kInstall + L"\\nemuris.exe").c_str(), (alone + L"\\nemuris.exe").c_str(), FALSE));
  DeleteFileW((alone + L"\\Unlha32.dll").c_str());
  struct Place {
    const char* what;
    std::wstring folder;  // where the other library lies
    std::wstring startIn;
  };
  for (const Place& place : {Place{"system folder", system, alone}, Place{"current folder", current, current}}) {
    const std::wstring other = place.folder + L"\\Unlha32.dll";
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(other.c_str())) << other << " is there already";
    ASSERT_TRUE(CopyFileW((kInstall + L"\\Unlha32.dll").c_str(), other.c_str(), TRUE)) << other;
    Process p = driver::Start(alone + L"\\nemuris.exe", L"", place.startIn);
    started_.push_back(p);
    HWND box = driver::WaitMessageBox(p, L"「Unlha32.dll」が見つかりません。", kWait);
    EXPECT_NE(nullptr, box) << "the library in the " << place.what << " was used";
    if (box != nullptr) {
      EXPECT_TRUE(driver::PressButton(box, L"いいえ(&N)"));
      EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), driver::WaitExit(p, kWait));
    }
    driver::Kill(p);  // the library cannot be deleted while a process holds it
    driver::WaitExit(p, kWait);
    EXPECT_TRUE(DeleteFileW(other.c_str())) << other;
  }
  EXPECT_FALSE(KeyExists());
}

TEST_F(EndToEnd, UninstallRemovesTheKeyAndEndsAtOnce) {
  SetMachine("1");
  Process p = Start();
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  driver::ChooseMenu(main, MenuId("MnuUnInstall"));
  HWND question = driver::WaitMessageBox(p, L"レジストリ情報を削除してもよろしいですか", kWait);
  ASSERT_NE(nullptr, question);
  EXPECT_TRUE(driver::PressButton(question, L"はい(&Y)"));
  HWND done = driver::WaitMessageBox(p, L"アンインストールしました。", kWait);
  ASSERT_NE(nullptr, done);
  EXPECT_FALSE(KeyExists());
  driver::PressButton(done, L"OK");
  EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), driver::WaitExit(p, kWait));
  EXPECT_FALSE(KeyExists());
}

void AnswerFileDialog(const Process& p, const std::wstring& title, const std::wstring& name, bool closes = true) {
  EXPECT_TRUE(driver::AnswerFileDialog(p, title, name, closes, kWait)) << "the dialog did not take the name";
}

bool WaitForCount(HWND main, size_t n) {
  const DWORD until = GetTickCount() + kWait;
  while (ListEntries(main).size() != n && GetTickCount() < until) Sleep(50);
  return ListEntries(main).size() == n;
}

// The list through the real common dialogs: files added with the Add dialog (a multiple
// selection), the list saved under a new name, cleared, and opened again.
TEST_F(EndToEnd, ListThroughTheCommonDialogs) {
  SetMachine("1");
  const std::wstring data = kInstall + L"\\data";
  CreateDirectoryW(data.c_str(), nullptr);
  for (const wchar_t* name : {L"a.txt", L"表.txt"}) {
    HANDLE h = CreateFileW((data + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(h, "data", 4, &done, nullptr);
    CloseHandle(h);
  }
  DeleteFileW((data + L"\\mine.baklst").c_str());
  Process p = Start();
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  ASSERT_TRUE(WaitForCount(main, 6));

  driver::ChooseMenu(main, MenuId("MnuAddFiles"));
  AnswerFileDialog(p, L"バックアップファイルの追加", data, false);  // into the folder
  AnswerFileDialog(p, L"バックアップファイルの追加", L"\"a.txt\" \"表.txt\"");
  ASSERT_TRUE(WaitForCount(main, 8));
  auto entries = ListEntries(main);
  std::sort(entries.begin() + 6, entries.end());
  EXPECT_EQ(data + L"\\a.txt", entries[6]);
  EXPECT_EQ(data + L"\\表.txt", entries[7]);

  driver::ChooseMenu(main, MenuId("MnuListSave"));
  AnswerFileDialog(p, L"リストファイルの保存", data + L"\\mine");  // ".baklst" is added
  HANDLE h = INVALID_HANDLE_VALUE;
  for (DWORD until = GetTickCount() + kWait; h == INVALID_HANDLE_VALUE && GetTickCount() < until; Sleep(50)) {
    h = CreateFileW((data + L"\\mine.baklst").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  char bytes[4096];
  DWORD size = 0;
  ReadFile(h, bytes, sizeof bytes, &size, nullptr);
  CloseHandle(h);
  // The list file holds every entry in the system code page, each ended by CR LF.
  std::string want;
  for (const auto& e : ListEntries(main)) {
    char line[1024];
    const int n = WideCharToMultiByte(932, 0, e.c_str(), -1, line, sizeof line, nullptr, nullptr);
    want += std::string(line, static_cast<size_t>(n - 1)) + "\r\n";
  }
  EXPECT_EQ(want, std::string(bytes, size));
  EXPECT_NE(std::string::npos, want.find("\x95\x5C.txt"));  // 表 ends in 0x5C

  const auto saved = ListEntries(main);
  driver::ChooseMenu(main, MenuId("MnuListClear"));  // saved: no question
  ASSERT_TRUE(WaitForCount(main, 0));
  driver::ChooseMenu(main, MenuId("MnuListOpen"));
  AnswerFileDialog(p, L"リストファイルを開く", data + L"\\mine.baklst");
  ASSERT_TRUE(WaitForCount(main, 8));
  EXPECT_EQ(saved, ListEntries(main));
  CloseAndWait(p, main);
}

// Saved under a name shorter than the dialog's preset (Default.baklst), in a drive's root: the
// list file gets the name typed plus ".baklst", and saving there again asks the whole question.
TEST_F(EndToEnd, SaveUnderAShortNameInADriveRoot) {
  SetMachine("1");
  const std::wstring saved = L"D:\\list.baklst";
  DeleteFileW(saved.c_str());
  DeleteFileW(L"D:\\list");  // a name the dialog itself would ask about
  Process p = Start();
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  ASSERT_TRUE(WaitForCount(main, 6));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {  // a file of that name is there now: the program asks before replacing it
      HANDLE old = CreateFileW(saved.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, old);
      CloseHandle(old);
    }
    driver::ChooseMenu(main, MenuId("MnuListSave"));
    AnswerFileDialog(p, L"リストファイルの保存", L"D:\\list");
    if (round == 1) {
      HWND question = driver::WaitMessageBox(p, L"は既に存在します。", kWait);
      ASSERT_NE(nullptr, question);
      EXPECT_EQ(saved + L" は既に存在します。\r\n上書きしますか？", driver::MessageBoxText(question));
      ASSERT_TRUE(driver::PressButton(question, L"はい(&Y)"));
    }
    // The list is written whole: six entries of the preset.
    DWORD size = 0;
    for (DWORD until = GetTickCount() + kWait; size == 0 && GetTickCount() < until; Sleep(50)) {
      HANDLE h = CreateFileW(saved.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) continue;
      size = GetFileSize(h, nullptr);
      CloseHandle(h);
    }
    EXPECT_LT(0u, size);
  }
  CloseAndWait(p, main);
  EXPECT_TRUE(DeleteFileW(saved.c_str()));
}

// Keys as a user presses them, with the focus in the destination text box: the path filter
// works in the real edit control, F1 reports the missing help file, Ctrl+X closes the window.
TEST_F(EndToEnd, KeysInTheDestinationBox) {
  SetMachine("1");
  Process p = Start();
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  HWND text = driver::ChildById(main, ControlId("TxtBackUpDir"));
  SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  for (wchar_t key : {L'\\', L'C', L'\\', L':', L'\\', L'\\', L'/', L'W', L'*', L'?', L'K'}) {
    PostMessageW(text, WM_CHAR, key, 0);
  }
  const DWORD until = GetTickCount() + 5000;
  while (driver::Text(text) != L"C:\\WK" && GetTickCount() < until) Sleep(50);
  EXPECT_EQ(L"C:\\WK", driver::Text(text));

  SetForegroundWindow(main);
  Sleep(300);
  AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(main, nullptr), TRUE);
  SetFocus(text);
  keybd_event(VK_F1, 0, 0, 0);
  keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
  HWND help = driver::WaitMessageBox(p, L"ヘルプ(Nemuris.hlp)が見つかりませんでした。", kWait);
  ASSERT_NE(nullptr, help);
  driver::PressButton(help, L"OK");
  Sleep(500);
  SetForegroundWindow(main);
  SetFocus(text);
  keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event('X', 0, 0, 0);
  keybd_event('X', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(0u, driver::WaitExit(p, kWait));
  EXPECT_EQ("244", RegText("Settings", "Version").value_or("<missing>"));
}

// Keys pressed on the keyboard, in order (0x100 added: held down; 0x200: released).
void Press(std::initializer_list<int> keys) {
  for (int k : keys) {
    const BYTE vk = static_cast<BYTE>(k & 0xFF);
    if ((k & 0x200) == 0) keybd_event(vk, 0, 0, 0);
    if ((k & 0x100) == 0) keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    Sleep(30);
  }
}
constexpr int kHold = 0x100, kRelease = 0x200;

// A menu of the process that is open: a popup menu window (class #32768) is shown.
BOOL CALLBACK FindOpenMenu(HWND w, LPARAM found) {
  if (IsWindowVisible(w) && driver::ClassOf(w) == L"#32768") *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

bool MenuOpen() {
  bool open = false;
  EnumWindows(FindOpenMenu, reinterpret_cast<LPARAM>(&open));
  return open;
}

// Access keys act the way the system's dialogs have them act: Alt+D puts the focus in the
// destination box and the letters typed next go into it (not to the menu bar, which a lone Alt
// would have made active); on the settings dialog an option's access key leaves no menu behind
// for the arrow keys to open, and a key two controls share moves the focus without pressing
// either. An access key no control has still opens its menu.
TEST_F(EndToEnd, AccessKeysLoseNoKeyTypedAfterThem) {
  Process p = Start();
  ASSERT_NO_FATAL_FAILURE(AnswerFirstStart(p));
  HWND dialog = driver::WaitWindow(p, L"NemurisForm", L"オプション", kWait);
  ASSERT_NE(nullptr, dialog);
  SetForegroundWindow(dialog);
  Sleep(500);
  HWND pc98 = driver::ChildById(dialog, driver::ControlIdOf(settings::FrmSettingsSpec(), "OptMachine", 1));
  ASSERT_NE(nullptr, pc98);
  // As quick fingers press them: the letter goes up after Alt.
  Press({VK_MENU | kHold, '9' | kHold, VK_MENU | kRelease, '9' | kRelease, VK_DOWN});
  Sleep(500);
  EXPECT_EQ(BST_CHECKED, SendMessageW(pc98, BM_GETCHECK, 0, 0)) << "Alt+9 chose PC-9800";
  EXPECT_FALSE(MenuOpen()) << "Down after Alt+9 opened a menu";
  if (MenuOpen()) Press({VK_ESCAPE, VK_ESCAPE});
  // PC/&AT and 適用(&A) share their key: each Alt+A moves the focus to the next of the two
  // (from PC/AT, where the page put it, to 適用 and back) and presses neither, so nothing is
  // applied; Space then chooses PC/AT, and Enter presses OK.
  HWND pcat = driver::ChildById(dialog, driver::ControlIdOf(settings::FrmSettingsSpec(), "OptMachine", 0));
  HWND apply = driver::ChildById(dialog, driver::ControlIdOf(settings::FrmSettingsSpec(), "CmdOk", 1));
  auto focus = [&] {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gui);
    return gui.hwndFocus;
  };
  ASSERT_EQ(pcat, focus());
  for (HWND expected : {apply, pcat}) {
    Press({VK_MENU | kHold, 'A' | kHold, VK_MENU | kRelease, 'A' | kRelease});
    Sleep(500);
    EXPECT_EQ(expected, focus());
    EXPECT_EQ(BST_CHECKED, SendMessageW(pc98, BM_GETCHECK, 0, 0)) << "Alt+A chose nothing";
    EXPECT_FALSE(RegText("Machine", "Machine").has_value()) << "Alt+A applied nothing";
  }
  Press({VK_SPACE});
  Sleep(300);
  EXPECT_EQ(BST_CHECKED, SendMessageW(pcat, BM_GETCHECK, 0, 0));
  Press({VK_RETURN});  // OK
  const DWORD until = GetTickCount() + kWait;
  while (IsWindow(dialog) && GetTickCount() < until) Sleep(50);
  ASSERT_FALSE(IsWindow(dialog));
  EXPECT_EQ("1", RegText("Machine", "Machine").value_or("<missing>"));

  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  HWND text = driver::ChildById(main, ControlId("TxtBackUpDir"));
  SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\"));
  SetForegroundWindow(main);
  Sleep(500);
  AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(main, nullptr), TRUE);
  SetFocus(driver::ChildById(main, ControlId("LstBackUpFiles")));
  AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(main, nullptr), FALSE);
  Press({VK_MENU | kHold, 'D' | kHold, VK_MENU | kRelease, 'D' | kRelease, VK_END, 'N', 'E', 'M'});
  DWORD wait = GetTickCount() + 5000;
  while (driver::Text(text) != L"C:\\nem" && GetTickCount() < wait) Sleep(50);
  EXPECT_EQ(L"C:\\nem", driver::Text(text)) << "the letters typed after Alt+D";
  EXPECT_FALSE(MenuOpen());

  // A lone Alt still makes the menu bar active, as it should (and these keys reach the
  // default window procedure as a user's do): Down then opens the File menu.
  Press({VK_MENU, VK_DOWN});
  wait = GetTickCount() + 5000;
  while (!MenuOpen() && GetTickCount() < wait) Sleep(50);
  EXPECT_TRUE(MenuOpen()) << "a lone Alt then Down opens the File menu";
  Press({VK_ESCAPE, VK_ESCAPE});
  Sleep(300);
  // Alt+F belongs to no control: it opens the File menu, and Esc twice closes it again.
  Press({VK_MENU | kHold, 'F', VK_MENU | kRelease});
  wait = GetTickCount() + 5000;
  while (!MenuOpen() && GetTickCount() < wait) Sleep(50);
  EXPECT_TRUE(MenuOpen()) << "Alt+F opens the File menu";
  Press({VK_ESCAPE, VK_ESCAPE});
  Sleep(300);
  EXPECT_FALSE(MenuOpen());
  Press({'S'});
  wait = GetTickCount() + 5000;
  while (driver::Text(text) != L"C:\\nems" && GetTickCount() < wait) Sleep(50);
  EXPECT_EQ(L"C:\\nems", driver::Text(text));
  CloseAndWait(p, main);
}

// Shift-JIS typed into the shipped program's destination box, as a Japanese Windows 9x delivers
// it: 表 as its lead and trail byte, ソ from the input method. Both end in 0x5C, the backslash's
// byte; each stays one character, and the backslashes after them follow the filter's rules.
TEST_F(EndToEnd, ShiftJisInTheDestinationBox) {
  SetMachine("1");
  Process p = Start();
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  HWND text = driver::ChildById(main, ControlId("TxtBackUpDir"));
  SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\"));
  SendMessageW(text, EM_SETSEL, 3, 3);
  const std::pair<UINT, WPARAM> keys[] = {{WM_CHAR, 0x95}, {WM_CHAR, 0x5C}, {WM_CHAR, '\\'},
                                          {WM_IME_CHAR, 0x835C}, {WM_CHAR, '\\'}, {WM_CHAR, '\\'}};
  for (const auto& [msg, wp] : keys) ASSERT_TRUE(PostMessageA(text, msg, wp, 1));
  const std::wstring want = L"C:\\表\\ソ\\";
  const DWORD until = GetTickCount() + 5000;
  while (driver::Text(text) != want && GetTickCount() < until) Sleep(50);
  EXPECT_EQ(want, driver::Text(text));
  CloseAndWait(p, main);
}

}  // namespace
}  // namespace nemuris
