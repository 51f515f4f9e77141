// The automatic backup's shortcut made and removed through the settings dialog of the real
// nemuris.exe under Wine, read back through the shell's link object; and a second instance
// started with /B, which ends without a word.
#include "platform/win32/wide.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/auto_backup.h"
#include "app/frm_main_form.h"
#include "settings/frm_settings.h"
#include "tests/win32/driver/driver.h"
#include "tests/win32/shipped_bin.h"

namespace nemuris {
namespace {

using driver::Process;

constexpr const char* kKey = "Software\\Kumotobi\\Nemuris";
const std::wstring kInstall = L"C:\\nemuris-auto";
const std::wstring kLinkName = L"ねむりす 自動バックアップ.lnk";
const DWORD kWait = 30000;

std::wstring StartupFolder() {
  wchar_t path[MAX_PATH] = {};
  LPITEMIDLIST item = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_STARTUP, &item))) {
    SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
  }
  return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The target and the arguments of a shortcut, as the shell reads them.
std::pair<std::wstring, std::wstring> ReadShortcut(const std::wstring& link) {
  std::pair<std::wstring, std::wstring> out;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink)))) {
    return out;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
      wchar_t target[MAX_PATH] = {}, args[MAX_PATH] = {};
      shellLink->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
      shellLink->GetArguments(args, MAX_PATH);
      out = {target, args};
    }
    file->Release();
  }
  shellLink->Release();
  return out;
}

class AutoBackupEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    driver::DeleteRegistryTree(HKEY_CURRENT_USER, kKey);
    // A machine that is set up: no first-run prompt.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Machine").c_str(), &key));
    RegSetValueExA(key, "Machine", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegCloseKey(key);
    CreateDirectoryW(kInstall.c_str(), nullptr);
    for (const wchar_t* f : {L"nemuris.exe", L"Unlha32.dll"}) {
      ASSERT_TRUE(CopyFileW((ShippedBin() + L"\\" + f).c_str(), (kInstall + L"\\" + f).c_str(), FALSE)) << f;
    }
    startup_ = StartupFolder();
    ASSERT_FALSE(startup_.empty());
    link_ = startup_ + L"\\" + kLinkName;
    DeleteFileW(link_.c_str());
  }
  void TearDown() override {
    for (auto& p : started_) driver::Kill(p);
    DeleteFileW(link_.c_str());
    DeleteFileW((startup_ + L"\\Other tool.lnk").c_str());
    CoUninitialize();
  }
  Process Start(const std::wstring& args = L"") {
    Process p = driver::Start(kInstall + L"\\nemuris.exe", args);
    started_.push_back(p);
    return p;
  }
  // Opens the settings, sets the automatic-backup tick, and leaves with OK.
  void SetAutoBackup(const Process& p, HWND main, bool on, bool expectTicked) {
    driver::ChooseMenu(main, driver::MenuIdOf(app::FrmMainSpec(), "MnuSettingOpen"));
    HWND dialog = driver::WaitWindow(p, L"NemurisForm", L"オプション", kWait);
    ASSERT_NE(nullptr, dialog);
    HWND tick = driver::ChildById(dialog, driver::ControlIdOf(settings::FrmSettingsSpec(), "ChkAutoBackup"));
    ASSERT_NE(nullptr, tick);
    EXPECT_EQ(expectTicked ? BST_CHECKED : BST_UNCHECKED, SendMessageW(tick, BM_GETCHECK, 0, 0));
    if ((SendMessageW(tick, BM_GETCHECK, 0, 0) == BST_CHECKED) != on) SendMessageW(tick, BM_CLICK, 0, 0);
    EXPECT_TRUE(driver::PressButton(dialog, L"OK"));
    const DWORD until = GetTickCount() + kWait;
    while (IsWindow(dialog) && GetTickCount() < until) Sleep(50);
    EXPECT_FALSE(IsWindow(dialog));
  }
  std::wstring startup_, link_;
  std::vector<Process> started_;
};

TEST_F(AutoBackupEndToEnd, TheSettingsTickMakesAndRemovesTheStartUpShortcut) {
  HANDLE other = CreateFileW((startup_ + L"\\Other tool.lnk").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, other);
  CloseHandle(other);
  Process p = Start();
  HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);

  SetAutoBackup(p, main, true, false);
  ASSERT_TRUE(Exists(link_));
  const auto [target, args] = ReadShortcut(link_);
  EXPECT_EQ(kInstall + L"\\nemuris.exe", target);
  EXPECT_EQ(L"/B", args);

  SetAutoBackup(p, main, false, true);
  EXPECT_FALSE(Exists(link_));
  EXPECT_TRUE(Exists(startup_ + L"\\Other tool.lnk")) << "only its own shortcut goes";
  driver::Close(main);
  EXPECT_EQ(0u, driver::WaitExit(p, kWait));
}

// The generations box shows the number the automatic backup uses, whatever the registry holds:
// a text that is no whole number from 0 to 99 is the default, a DWORD is its number.
TEST_F(AutoBackupEndToEnd, TheGenerationsBoxShowsTheNumberInUse) {
  struct Case {
    const char* text;  // nullptr: a DWORD
    DWORD dword;
    const wchar_t* shown;
  } cases[] = {{"1e3", 0, L"5"}, {"3.5", 0, L"5"}, {" 7 ", 0, L"7"}, {nullptr, 12, L"12"}, {nullptr, 300, L"5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : std::to_string(c.dword));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Settings").c_str(), &key));
    if (c.text) {
      RegSetValueExA(key, "Generations", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.text), strlen(c.text) + 1);
    } else {
      RegSetValueExA(key, "Generations", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.dword), sizeof c.dword);
    }
    RegCloseKey(key);
    Process p = Start();
    HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
    ASSERT_NE(nullptr, main);
    driver::ChooseMenu(main, driver::MenuIdOf(app::FrmMainSpec(), "MnuSettingOpen"));
    HWND dialog = driver::WaitWindow(p, L"NemurisForm", L"オプション", kWait);
    ASSERT_NE(nullptr, dialog);
    HWND box = driver::ChildById(dialog, driver::ControlIdOf(settings::FrmSettingsSpec(), "TxtGenerations"));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(c.shown, driver::Text(box));
    HWND cancel = driver::ChildById(dialog, driver::ControlIdOf(settings::FrmSettingsSpec(), "CmdCancel"));
    ASSERT_NE(nullptr, cancel);
    SendMessageW(cancel, BM_CLICK, 0, 0);
    const DWORD until = GetTickCount() + kWait;
    while (IsWindow(dialog) && GetTickCount() < until) Sleep(50);
    driver::Close(main);
    EXPECT_EQ(0u, driver::WaitExit(p, kWait));
  }
}

TEST_F(AutoBackupEndToEnd, ASecondInstanceUnderTheSwitchEndsSilently) {
  Process first = Start();
  HWND main = driver::WaitWindow(first, L"NemurisForm", L"ねむりす", kWait);
  ASSERT_NE(nullptr, main);
  // A box would keep the process alive past the wait: ending with its code proves it said nothing.
  Process second = Start(L"/B");
  EXPECT_EQ(static_cast<DWORD>(app::kAutoAlreadyRunning), driver::WaitExit(second, kWait));
  driver::Close(main);
  EXPECT_EQ(0u, driver::WaitExit(first, kWait));
}

}  // namespace
}  // namespace nemuris
