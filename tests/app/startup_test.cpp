// Start-up, the close step, Exit and Uninstall of the main window, driven through FrmMain on the
// in-memory platform.
#include <gtest/gtest.h>

#include <array>

#include "platform/program.h"
#include "app/frm_main.h"
#include "app/startup.h"
#include "core/text.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using Entries = std::vector<std::string>;

const std::string kCrLf = "\r\n";
const std::string kKey = "Software\\Kumotobi\\Nemuris";
const std::string kAppFolder = "C:\\Program Files\\Nemuris";
const std::string kMachineNotSet = "はじめに機種設定を行ってください。";
const std::string kDriveLetter = "ドライブレターの設定を行ってください。";
const std::string kHMessage = "「ぺたぽん」は諸都合により廃止されました。" + kCrLf + "スタートアップから削除します。";
const std::string kShortcut = "C:\\WINDOWS\\ｽﾀｰﾄ ﾒﾆｭｰ\\ﾌﾟﾛｸﾞﾗﾑ\\ｽﾀｰﾄｱｯﾌﾟ\\ぺたぽん.lnk";
const std::string kListChanged = "リストの内容は変更されています。保存しますか？";
const std::string kUninstallQuestion = "ねむりす に関するレジストリ情報を削除してもよろしいですか。" + kCrLf + kCrLf +
                                       "※アンインストール前 もしくは 設定を初期化したいとき のみ実行してください。";
const std::string kUninstallDone = "アンインストールしました。" + kCrLf + "ダウンロードしたファイルを削除してください。";

// Forwards to the in-memory registry and records every write in order.
class RecordingRegistry : public platform::Registry {
 public:
  explicit RecordingRegistry(testing::MemoryRegistry& inner) : inner_(inner) {}
  std::vector<std::string> writes;  // "Section\Value=text"
  int calls = 0;                     // every call, reads included

  std::optional<std::string> QueryValue(const std::string& k, const std::string& v) override {
    ++calls;
    return inner_.QueryValue(k, v);
  }
  std::optional<uint32_t> QueryDwordValue(const std::string& k, const std::string& v) override {
    ++calls;
    return inner_.QueryDwordValue(k, v);
  }
  bool SetStringValue(const std::string& k, const std::string& v, const std::string& bytes) override {
    ++calls;
    writes.push_back(k.substr(k.rfind('\\') + 1) + "\\" + v + "=" + bytes);
    return inner_.SetStringValue(k, v, bytes);
  }
  bool DeleteKeyTree(const std::string& k) override {
    ++calls;
    return inner_.DeleteKeyTree(k);
  }
  bool KeyExists(const std::string& k) override {
    ++calls;
    return inner_.KeyExists(k);
  }
  std::optional<std::string> LegacyQuery(const std::string& a, const std::string& s, const std::string& v) override {
    ++calls;
    return inner_.LegacyQuery(a, s, v);
  }
  void LegacyDeleteApplication(const std::string& a) override {
    ++calls;
    inner_.LegacyDeleteApplication(a);
  }

 private:
  testing::MemoryRegistry& inner_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : recorder(p.registry), platform{p.fs, p.system, recorder, p.shell, p.archiver, p.codec, p.ui} {
    Set("Machine", "Machine", "1");  // no first-run prompt unless a test asks for it
    // The settings dialog, when start-up opens it: which tab and which machine option it shows.
    p.ui.onModal["FrmSettings"] = [this](testing::MemoryForm& dialog) {
      settingsShown.push_back({dialog.Get("TabStrip").SelectedTab(), dialog.Get("OptMachine", 0).Value(),
                               dialog.Get("OptMachine", 1).Value()});
      dialog.Close();
    };
  }
  // Each opening of the settings dialog: selected tab, OptMachine(0) and OptMachine(1).
  std::vector<std::array<int, 3>> settingsShown;

  void Set(const std::string& section, const std::string& value, const std::string& text) {
    p.registry.SetStringValue(kKey + "\\" + section, value, p.codec.ToSystem(text).value());
  }
  void Unset(const std::string& section, const std::string& value) {
    auto& values = p.registry.keys["software\\kumotobi\\nemuris\\" + Lower(section)];
    values.erase(Lower(value));
  }
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::optional<std::string> Stored(const std::string& section, const std::string& value) {
    return p.registry.Text(kKey + "\\" + section, value);
  }
  void Expect(const std::string& text, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok,
              MessageAnswer answer = MessageAnswer::Ok, int defaultButton = 0) {
    p.ui.Expect({text, icon, buttons, answer, "", defaultButton, nullptr});
  }
  // Creates the window and runs its load step.
  bool Start() {
    main = std::make_unique<app::FrmMain>(platform);
    EXPECT_TRUE(main->Created());
    return main->Load();
  }
  testing::MemoryForm& Form() { return static_cast<testing::MemoryForm&>(main->Form()); }
  Entries Shown() {
    Entries out;
    for (int i = 0; i < main->List().Count(); ++i) out.push_back(main->List().Entry(i));
    return out;
  }
  bool AnyRegistryCall() const { return recorder.calls != 0; }

  testing::MemoryPlatform p;
  RecordingRegistry recorder;
  platform::Platform platform;
  std::unique_ptr<app::FrmMain> main;
};

TEST_F(MainWindowTest, FirstStartProposesTheDatedFolderShowsThePresetAndAsksForTheMachine) {
  p.registry.keys.clear();
  Expect(kMachineNotSet, MessageIcon::Information);
  ASSERT_TRUE(Start());

  const SharedState& s = main->State();
  EXPECT_EQ("C:\\WINDOWS", s.WinFolder);
  EXPECT_EQ("C:\\WINDOWS\\TEMP", s.TempFolder);
  EXPECT_EQ(kAppFolder, s.AppFolder);
  EXPECT_EQ("C:", s.SysDrive);

  auto& dir = Form().Get("TxtBackUpDir");
  EXPECT_EQ("C:\\WINDOWS\\Nemuris\\20000803", dir.Text());
  EXPECT_EQ(0, dir.SelStart());
  EXPECT_EQ(27, dir.SelLength());
  EXPECT_EQ((Entries{"C:\\Autoexec.bat", "C:\\Config.sys", "C:\\WINDOWS\\Win.ini", "C:\\WINDOWS\\System.ini",
                     "C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\User.dat"}),
            Shown());
  EXPECT_FALSE(main->List().ListChanged);
  EXPECT_EQ("", main->List().ListFilePath);
  EXPECT_EQ(0, Form()("chkBatchInFD").Value());
  EXPECT_EQ(0x0800u, Form()("Toolbar").ToolbarStyle());
  EXPECT_EQ(1650, Form().Left());
  EXPECT_EQ(1980, Form().Top());
  EXPECT_TRUE(Form().Shown());
  EXPECT_EQ(1, p.ui.yields);
  EXPECT_EQ("", Form()("StatusBar").PanelText(0));
  // Start-up only reads.
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_TRUE(p.registry.keys.empty());
}

TEST_F(MainWindowTest, DestinationFollowsDefaultDirNameAndItsDateSetting) {
  struct Case {
    std::optional<std::string> dirName, withDate;
    std::string proposed;
  } cases[] = {
      {"D:\\Backup", "1", "D:\\Backup\\20000803"},
      {"D:\\Backup", "0", "D:\\Backup\\"},
      {"D:\\Backup", std::nullopt, "D:\\Backup\\20000803"},
      {"D:\\Backup", "1e10", "D:\\Backup\\20000803"},
      {"D:\\Backup", " 12abc", "D:\\Backup\\"},
      {"D:\\Backup", "-0", "D:\\Backup\\"},
      {"D:\\Backup", "1.0", "D:\\Backup\\20000803"},
      {"", "1", "\\20000803"},
      {"", "0", "\\"},
      {"Nothing", "0", "C:\\WINDOWS\\Nemuris\\20000803"},
      {std::nullopt, "0", "C:\\WINDOWS\\Nemuris\\20000803"},
      {"C:\\バックアップ", "1", "C:\\バックアップ\\20000803"},
  };
  for (const Case& c : cases) {
    if (c.dirName) Set("Settings", "DefaultDirName", *c.dirName); else Unset("Settings", "DefaultDirName");
    if (c.withDate) Set("Settings", "DefaultDirNameDate", *c.withDate); else Unset("Settings", "DefaultDirNameDate");
    ASSERT_TRUE(Start());
    auto& dir = Form().Get("TxtBackUpDir");
    EXPECT_EQ(c.proposed, dir.Text()) << c.dirName.value_or("(none)") << " " << c.withDate.value_or("(none)");
    EXPECT_EQ(0, dir.SelStart());
    EXPECT_EQ(static_cast<int>(text::CharCount(c.proposed)), dir.SelLength());
  }
}

TEST_F(MainWindowTest, StoredWindowPositionAndFloppyOption) {
  struct Case {
    const char* what;
    std::optional<std::string> top, left, fd;
    int wantTop, wantLeft, wantFd;
  } cases[] = {
      {"negative top keeps the design, 300 is used", "-120", "300", "1", 1980, 300, 1},
      {"out of range and not a number give 0", "40000", "abc", "0", 0, 0, 0},
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, 1980, 1650, 0},
      {"minus zero is zero", "-0", "-0", "-0", 0, 0, 0},
      {"trailing letters do not convert", " 12abc", "1e10", " 12abc", 0, 0, 0},
      // The in-memory work area is 15360 x 11070 twips and the window 4530 x 3705: a stored
      // position from a larger screen is brought back into the area.
      {"the 16-bit edges, brought back onto the screen", "32767", "-32768", "2", 11070 - 3705, 1650, 0},
      {"past the right edge, and partly below the bottom", "9000", "12000", "0", 11070 - 3705, 15360 - 4530, 0},
      {"just inside the bottom right corner stays", "7365", "10830", "0", 7365, 10830, 0},
      {"an exponent reads as 1", "32768", "  7  ", "1e10", 0, 7, 1},
  };
  for (const Case& c : cases) {
    if (c.top) Set("WindowPos", "Top", *c.top); else Unset("WindowPos", "Top");
    if (c.left) Set("WindowPos", "Left", *c.left); else Unset("WindowPos", "Left");
    if (c.fd) Set("Settings", "FdBackup", *c.fd); else Unset("Settings", "FdBackup");
    ASSERT_TRUE(Start()) << c.what;
    EXPECT_EQ(c.wantTop, Form().Top()) << c.what;
    EXPECT_EQ(c.wantLeft, Form().Left()) << c.what;
    EXPECT_EQ(c.wantFd, Form()("chkBatchInFD").Value()) << c.what;
  }
}

// A taskbar at the top and one at the left: the work area starts at 450, 420 twips. A stored
// position is brought into the area, never under the taskbar, and the far edges keep their
// place on the screen.
TEST_F(MainWindowTest, StoredWindowPositionIsBroughtIntoAWorkAreaAwayFromTheOrigin) {
  p.ui.workArea = {450, 420, 15360 - 450, 11070 - 420};
  struct Case {
    const char* what;
    const char* top;
    const char* left;
    int wantTop, wantLeft;
  } cases[] = {
      {"at the screen's corner, under the taskbars", "0", "0", 420, 450},
      {"past the bottom right", "32767", "32767", 11070 - 3705, 15360 - 4530},
      {"inside stays", "1000", "2000", 1000, 2000},
  };
  for (const Case& c : cases) {
    Set("WindowPos", "Top", c.top);
    Set("WindowPos", "Left", c.left);
    ASSERT_TRUE(Start()) << c.what;
    EXPECT_EQ(c.wantTop, Form().Top()) << c.what;
    EXPECT_EQ(c.wantLeft, Form().Left()) << c.what;
  }
}

TEST_F(MainWindowTest, ForeignRegistryDataAtStartUpFallsBackSafely) {
  p.registry.SetRaw(kKey + "\\WindowPos", "Top", std::string("\x2C\x01\0\0", 4));  // REG_DWORD 300
  p.registry.SetRaw(kKey + "\\WindowPos", "Left", "");                              // empty data
  p.registry.SetRaw(kKey + "\\Settings", "DefaultDirName", "\x83");                 // binary junk
  p.registry.SetRaw(kKey + "\\Settings", "FdBackup", std::string("\x01\0\0\0", 4));
  ASSERT_TRUE(Start());
  EXPECT_EQ(0, Form().Top());
  EXPECT_EQ(0, Form().Left());
  EXPECT_EQ("C:\\WINDOWS\\Nemuris\\20000803", Form()("TxtBackUpDir").Text());
  EXPECT_EQ(0, Form()("chkBatchInFD").Value());
}

TEST_F(MainWindowTest, MachineCheckPromptsOnlyWhenTheMachineOrItsDriveIsNotSet) {
  struct Case {
    std::optional<std::string> machine, drive;
    std::string message;  // empty: no prompt
  } cases[] = {
      {std::nullopt, std::nullopt, kMachineNotSet},
      {"0", "a", kMachineNotSet},
      {"-0", std::nullopt, kMachineNotSet},
      {"abc", std::nullopt, kMachineNotSet},
      {"1", std::nullopt, ""},
      {"1e10", std::nullopt, ""},
      {"2", "a", ""},
      {"2", "", kDriveLetter},
      {"2", std::nullopt, kDriveLetter},
      {" 2abc", "", kDriveLetter},
      {"3", "", ""},
  };
  for (const Case& c : cases) {
    if (c.machine) Set("Machine", "Machine", *c.machine); else Unset("Machine", "Machine");
    if (c.drive) Set("Machine", "FDDrive", *c.drive); else Unset("Machine", "FDDrive");
    if (!c.message.empty()) Expect(c.message, MessageIcon::Information);
    settingsShown.clear();
    p.system.keyboardSubtype = 0x0D02;  // a PC-9800 keyboard: the second option
    ASSERT_TRUE(Start());
    EXPECT_TRUE(p.ui.AllMessagesShown()) << c.machine.value_or("(none)");
    if (c.message.empty()) {
      EXPECT_TRUE(settingsShown.empty()) << c.machine.value_or("(none)");
    } else {
      // The dialog on its machine page with the keyboard's option selected.
      EXPECT_EQ((std::vector<std::array<int, 3>>{{2, 0, 1}}), settingsShown) << c.machine.value_or("(none)");
    }
  }
}

TEST(KeyboardMachineIndex, Pc98SubtypesSelectTheSecondOption) {
  testing::MemoryPlatform p;
  const std::pair<int, int> cases[] = {{0, 0}, {4, 0}, {0x0D00, 0}, {0x0D01, 1}, {0x0D02, 1}, {0x0D04, 1}, {0x0D05, 0}};
  for (const auto& [subtype, index] : cases) {
    p.system.keyboardSubtype = subtype;
    EXPECT_EQ(index, app::KeyboardMachineIndex(p.system)) << subtype;
  }
}

TEST_F(MainWindowTest, HSwitchInEitherCaseRemovesTheShortcutAndLeavesTheDefaultList) {
  for (const char* args : {"/H", "/h"}) {
    p.fs.AddFile(kShortcut, "lnk");
    p.system.arguments = args;
    Expect(kHMessage, MessageIcon::Information);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(p.fs.Exists(kShortcut)) << args;
    EXPECT_EQ(6, main->List().Count()) << args;
  }
  // No shortcut: the message all the same.
  Expect(kHMessage, MessageIcon::Information);
  ASSERT_TRUE(Start());
  // Anything besides the switch: no message.
  p.fs.AddFile(kShortcut, "lnk");
  p.system.arguments = "/H C:\\Lists\\a.baklst";
  ASSERT_TRUE(Start());
  EXPECT_TRUE(p.fs.Exists(kShortcut));
}

TEST_F(MainWindowTest, AShortcutThatResistsDeletionIsRetriedOrReported) {
  p.system.arguments = "/H";
  p.fs.AddFile(kShortcut, "lnk", platform::kReadOnly | platform::kArchive);
  Expect(kHMessage, MessageIcon::Information);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(p.fs.Exists(kShortcut));

  p.fs.AddFile(kShortcut, "lnk");
  p.faults.FailAt("fs.DeleteFile", p.faults.Calls("fs.DeleteFile") + 1);
  Expect(kHMessage, MessageIcon::Information);
  Expect("スタートアップの「ぺたぽん」を削除できませんでした。" + kCrLf + "次のファイルを手動で削除してください。" +
             kCrLf + kShortcut,
         MessageIcon::Warning);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(p.fs.Exists(kShortcut));
  EXPECT_TRUE(Form().Shown());
}

TEST_F(MainWindowTest, ASecondInstanceEndsBeforeAnySettingIsTouched) {
  p.system.otherInstanceRunning = true;
  p.system.arguments = "/H";
  p.fs.AddFile(kShortcut, "lnk");
  Expect(kHMessage, MessageIcon::Information);
  Expect("「ねむりす」はすでに起動されています。", MessageIcon::Error);
  EXPECT_FALSE(Start());
  EXPECT_FALSE(p.fs.Exists(kShortcut));
  EXPECT_FALSE(Form().Shown());
  EXPECT_FALSE(AnyRegistryCall());
  EXPECT_EQ(0, main->List().Count());
}

TEST_F(MainWindowTest, WithoutTheArchiverLibraryTheWindowNeverShowsAndTheRegistryIsUntouched) {
  const std::string missing = "「Unlha32.dll」が見つかりません。" + kCrLf + "今すぐ入手先へジャンプしますか？" + kCrLf +
                              kCrLf + "※ インターネットに接続できる環境が必要";
  p.archiver.present = false;
  for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
    p.shell.calls.clear();
    bool ran = false;
    p.ui.onRun = [&](testing::MemoryForm&) { ran = true; };
    Expect(missing, MessageIcon::Error, MessageButtons::YesNo, answer);
    EXPECT_EQ(0, RunNemuris(platform));
    EXPECT_FALSE(ran);
    if (answer == MessageAnswer::Yes) {
      ASSERT_EQ(1u, p.shell.calls.size());
      EXPECT_EQ("execute", p.shell.calls[0].operation);
      EXPECT_EQ((Entries{"open", "http://www.kumotobi.example/unlha32/", "", "", "5"}), p.shell.calls[0].arguments);
    } else {
      EXPECT_TRUE(p.shell.calls.empty());
    }
  }
  EXPECT_FALSE(AnyRegistryCall());
}

TEST_F(MainWindowTest, OldDefaultListIsOfferedARenameBeforeTheListIsChosen) {
  const std::string offer = "仕様変更により「Start.baklst」は「Default.baklst」にファイル名を変更する必要があります。" +
                            kCrLf + "変更しますか？";
  const std::string start = kAppFolder + "\\Start.baklst", def = kAppFolder + "\\Default.baklst";
  p.fs.AddFile(start, "C:\\Old\r\n");
  Expect(offer, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::No);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(p.fs.Exists(start));
  EXPECT_EQ(6, main->List().Count());

  Expect(offer, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(p.fs.Exists(start));
  EXPECT_TRUE(p.fs.Exists(def));
  EXPECT_EQ(Entries{"C:\\Old"}, Shown());
  EXPECT_FALSE(main->List().ListChanged);

  // Both names present: the shell refuses, the old file stays and is offered again next time.
  p.fs.AddFile(start, "C:\\Older\r\n");
  Expect(offer, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes);
  Expect("名前の変更に失敗しました。手動で変更してください。", MessageIcon::Error);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(p.fs.Exists(start));
  EXPECT_EQ(Entries{"C:\\Old"}, Shown());
}

TEST_F(MainWindowTest, CommandLineListAndItsQuotedForm) {
  p.fs.AddFile("C:\\My Lists\\work.baklst", "C:\\Work\\a.doc\r\n");
  for (const char* args : {"c:\\my lists\\WORK.BAKLST", "\"C:\\My Lists\\work.baklst\""}) {
    p.system.arguments = args;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Entries{"C:\\Work\\a.doc"}, Shown()) << args;
    EXPECT_EQ("", main->List().ListFilePath);
    EXPECT_FALSE(main->List().ListChanged);
  }
}

TEST_F(MainWindowTest, BirthdayNoteOnlyOnThirtiethOfApril) {
  p.system.today = {2001, 4, 30};
  ASSERT_TRUE(Start());
  EXPECT_EQ("Kumotobi誕生", Form()("StatusBar").PanelText(0));
  EXPECT_EQ("C:\\WINDOWS\\Nemuris\\20010430", Form()("TxtBackUpDir").Text());
  p.system.today = {2001, 5, 1};
  ASSERT_TRUE(Start());
  EXPECT_EQ("", Form()("StatusBar").PanelText(0));
}

TEST_F(MainWindowTest, LegacyAreaIsClearedAtStartUpButNeverAnotherApplications) {
  p.registry.legacy["nemuris\\set\\version"] = "2.3";
  p.registry.legacy["nemuris\\windowpos\\top"] = "10";
  p.registry.legacy["other\\set\\version"] = "1";
  ASSERT_TRUE(Start());
  EXPECT_EQ(1u, p.registry.legacy.size());
  EXPECT_EQ(1u, p.registry.legacy.count("other\\set\\version"));
}

TEST_F(MainWindowTest, FailingPlatformCallsFromTheArchiverCheckOnAreSkipped) {
  for (const char* op : {"registry.QueryValue", "fs.CanOpenForRead", "registry.LegacyQuery"}) {
    for (int n = 1; n <= 12; ++n) p.faults.FailAt(op, p.faults.Calls(op) + n);
  }
  // Every read gives its default, so the machine counts as not set.
  Expect(kMachineNotSet, MessageIcon::Information);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Form().Shown());
  EXPECT_EQ(6, main->List().Count());
}

TEST_F(MainWindowTest, ClosingWritesTheSettingsInOrder) {
  Set("WindowPos", "Left", "300");
  Set("WindowPos", "Top", "-120");
  ASSERT_TRUE(Start());
  Form().Click("chkBatchInFD");
  // Closing with an empty list never asks, even when the list counts as changed.
  main->List().LstBackUpFiles.Clear();
  main->List().ListChanged = true;
  Form().ChooseMenu("MnuExit");
  EXPECT_FALSE(Form().IsOpen());
  EXPECT_TRUE(main->Ended());
  EXPECT_EQ((Entries{"Settings\\Version=244", "Directory\\InstallDir=" + kAppFolder, "WindowPos\\Top=1980",
                     "WindowPos\\Left=300", "Settings\\FdBackup=1"}),
            recorder.writes);
  EXPECT_EQ("244", Stored("Settings", "Version"));
  EXPECT_EQ(kAppFolder, Stored("Directory", "InstallDir"));
}

TEST_F(MainWindowTest, ClosingAChangedListAsksAndCancelWritesNothing) {
  ASSERT_TRUE(Start());
  main->List().ListChanged = true;
  Form().Get("TxtBackUpDir").SetSelStart(3);
  Form().SetFocusName("LstBackUpFiles");

  Expect(kListChanged, MessageIcon::Warning, MessageButtons::YesNoCancel, MessageAnswer::Cancel);
  EXPECT_FALSE(Form().RequestClose());
  EXPECT_TRUE(Form().IsOpen());
  EXPECT_FALSE(main->Ended());
  EXPECT_TRUE(recorder.writes.empty());
  auto& dir = Form().Get("TxtBackUpDir");
  EXPECT_EQ(0, dir.SelStart());
  EXPECT_EQ(static_cast<int>(text::CharCount(dir.Text())), dir.SelLength());
  EXPECT_TRUE(dir.HasFocus());

  // Yes runs the Save command and closes whatever it did (here its dialog is cancelled, then
  // it saves); No closes without saving.
  const std::string saved = "C:\\Program Files\\Nemuris\\Saved.baklst";
  for (auto [answer, dialog] : {std::pair{MessageAnswer::Yes, platform::FileDialogResult::Outcome::Cancelled},
                                std::pair{MessageAnswer::Yes, platform::FileDialogResult::Outcome::Ok},
                                std::pair{MessageAnswer::No, platform::FileDialogResult::Outcome::Cancelled}}) {
    ASSERT_TRUE(Start());
    main->List().ListChanged = true;
    recorder.writes.clear();
    Expect(kListChanged, MessageIcon::Warning, MessageButtons::YesNoCancel, answer);
    if (answer == MessageAnswer::Yes) p.ui.fileDialogAnswers.push_back({dialog, saved, 0});
    EXPECT_TRUE(Form().RequestClose());
    EXPECT_EQ(5u, recorder.writes.size());
    EXPECT_EQ(answer == MessageAnswer::Yes && dialog == platform::FileDialogResult::Outcome::Ok, p.fs.Exists(saved));
    p.fs.DeleteFile(saved);
  }

  // A save that fails keeps the window open: closing would lose the list.
  ASSERT_TRUE(Start());
  main->List().ListChanged = true;
  recorder.writes.clear();
  Expect(kListChanged, MessageIcon::Warning, MessageButtons::YesNoCancel, MessageAnswer::Yes);
  p.ui.fileDialogAnswers.push_back({platform::FileDialogResult::Outcome::Ok, saved, 0});
  p.faults.Reset();
  p.faults.FailAt("fs.WriteWholeFile");
  p.ui.acceptUnexpectedMessages = true;  // the Save command's own error box
  EXPECT_FALSE(Form().RequestClose());
  EXPECT_TRUE(Form().IsOpen());
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ(6, main->List().Count());
  EXPECT_TRUE(main->List().ListChanged);
}

TEST_F(MainWindowTest, ClosingDuringABackupRunDoesNothingUntilItEnds) {
  ASSERT_TRUE(Start());
  main->List().ListChanged = true;
  main->State().BackupRunning = true;
  EXPECT_FALSE(Form().RequestClose());
  EXPECT_TRUE(Form().IsOpen());
  EXPECT_TRUE(recorder.writes.empty());
  main->State().BackupRunning = false;
  Expect(kListChanged, MessageIcon::Warning, MessageButtons::YesNoCancel, MessageAnswer::No);
  EXPECT_TRUE(Form().RequestClose());
  EXPECT_FALSE(recorder.writes.empty());
}

// A close asked for while the list check runs (it yields between entries) is refused with a
// beep, as every command is then: no save question whose Save could not run, nothing written.
TEST_F(MainWindowTest, ClosingDuringAListCheckIsRefusedWithABeep) {
  ASSERT_TRUE(Start());
  main->List().ListChanged = true;
  recorder.writes.clear();
  std::vector<bool> closed;
  p.ui.onDoEvents = [&](int) {
    if (closed.empty()) closed.push_back(Form().RequestClose());
  };
  p.ui.acceptUnexpectedMessages = true;  // the check's own report
  p.ui.onModal["FrmFuseiFiles"] = [](testing::MemoryForm& report) { report.Close(); };
  const int beepsBefore = p.ui.beeps;
  Form().ChooseMenu("MnuListTest");
  ASSERT_EQ(std::vector<bool>{false}, closed) << "the check never yielded";
  EXPECT_EQ(beepsBefore + 1, p.ui.beeps);
  EXPECT_TRUE(Form().IsOpen());
  EXPECT_TRUE(recorder.writes.empty());
  for (const auto& m : p.ui.shownMessages) EXPECT_NE(kListChanged, m.text);
}

TEST_F(MainWindowTest, AWriteThatFailsAtCloseIsLostSilently) {
  ASSERT_TRUE(Start());
  p.faults.FailAt("registry.SetStringValue", p.faults.Calls("registry.SetStringValue") + 1);
  EXPECT_TRUE(Form().RequestClose());
  EXPECT_FALSE(Stored("Settings", "Version").has_value());
  EXPECT_EQ("1980", Stored("WindowPos", "Top"));
}

TEST_F(MainWindowTest, UninstallAsksWithNoAsDefaultAndOnYesRemovesTheKeyAndEnds) {
  p.registry.legacy["nemuris\\set\\version"] = "";
  const std::string startUp = p.shell.startupFolder;
  p.fs.AddFile(startUp + "\\ねむりす 自動バックアップ.lnk", "link");
  p.fs.AddFile(startUp + "\\Other tool.lnk", "link");
  ASSERT_TRUE(Start());
  main->List().ListChanged = true;

  Expect(kUninstallQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::No, 1);
  Form().ChooseMenu("MnuUnInstall");
  EXPECT_TRUE(Form().IsOpen());
  EXPECT_TRUE(p.registry.KeyExists(kKey + "\\Machine"));
  EXPECT_TRUE(p.fs.Exists(startUp + "\\ねむりす 自動バックアップ.lnk"));

  Expect(kUninstallQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes, 1);
  Expect(kUninstallDone, MessageIcon::Information);
  Form().ChooseMenu("MnuUnInstall");
  EXPECT_FALSE(Form().IsOpen());
  EXPECT_TRUE(main->Ended());
  // No changed-list question, no settings written again.
  EXPECT_FALSE(p.registry.KeyExists(kKey));
  EXPECT_TRUE(p.registry.KeyExists("Software\\Kumotobi"));
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ(1u, p.registry.legacy.size());
  // The automatic backup's shortcut goes with the settings; nothing else of the folder does.
  EXPECT_FALSE(p.fs.Exists(startUp + "\\ねむりす 自動バックアップ.lnk"));
  EXPECT_TRUE(p.fs.Exists(startUp + "\\Other tool.lnk"));
}

TEST_F(MainWindowTest, UninstallThenANewStartUsesTheDefaultsAgain) {
  Set("WindowPos", "Top", "100");
  Set("Settings", "DefaultDirName", "D:\\Backup");
  ASSERT_TRUE(Start());
  Expect(kUninstallQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes, 1);
  Expect(kUninstallDone, MessageIcon::Information);
  Form().ChooseMenu("MnuUnInstall");

  Expect(kMachineNotSet, MessageIcon::Information);
  ASSERT_TRUE(Start());
  EXPECT_EQ(1980, Form().Top());
  EXPECT_EQ("C:\\WINDOWS\\Nemuris\\20000803", Form()("TxtBackUpDir").Text());
}

TEST_F(MainWindowTest, UninstallIsRefusedWithABeepWhileABackupRuns) {
  ASSERT_TRUE(Start());
  main->State().BackupRunning = true;
  Form().ChooseMenu("MnuUnInstall");
  EXPECT_EQ(1, p.ui.beeps);
  EXPECT_TRUE(p.registry.KeyExists(kKey));
}

TEST_F(MainWindowTest, CancelButtonAndEscSetTheCancelFlag) {
  ASSERT_TRUE(Start());
  Form().Click("CmdCancel");
  EXPECT_TRUE(main->State().CancelRequested);
  main->State().CancelRequested = false;
  Form().PressEsc();
  EXPECT_TRUE(main->State().CancelRequested);
}

// What a command did, as the user sees it: boxes, dialogs, sounds, shell calls, the list and
// the status bar.
std::string Trace(testing::MemoryPlatform& p, app::FrmMain& main) {
  std::string t;
  for (const auto& m : p.ui.shownMessages) t += "box:" + m.text + "\n";
  for (const auto& f : p.ui.modalForms) t += "form:" + f + "\n";
  for (const auto& d : p.ui.fileDialogRequests) t += "dialog:" + d.title + "\n";
  for (const auto& c : p.shell.calls) t += "shell:" + c.operation + "\n";
  t += "beeps:" + std::to_string(p.ui.beeps) + " entries:" + std::to_string(main.List().Count()) +
       " panel:" + main.Form()("StatusBar").PanelText(1) + " changed:" + std::to_string(main.List().ListChanged);
  return t;
}

TEST(MainWindowDispatch, ToolbarButtonsRunTheirMenuCommandsAndSeparatorsNothing) {
  const std::pair<int, const char*> buttons[] = {
      {1, "MnuBackUp"},      {2, "MnuAddFiles"},        {3, "MnuDeleteFiles"}, {5, "MnuListOpen"},
      {6, "MnuListSave"},    {7, "MnuListClear"},       {8, "MnuListSystemFile"}, {10, "MnuAllSel"},
      {11, "MnuListTest"},   {13, "MnuSettingOpen"},    {15, "MnuHelpOpen"}, {4, nullptr}, {9, nullptr},
      {12, nullptr},         {14, nullptr}};
  std::string idle;
  for (const auto& [button, menu] : buttons) {
    std::string traces[2];
    for (int way = 0; way < 2; ++way) {
      testing::MemoryPlatform p;
      p.registry.SetStringValue("Software\\Kumotobi\\Nemuris\\Machine", "Machine", "1");
      p.ui.acceptUnexpectedMessages = true;
      for (const char* form : {"FrmSettings", "FrmFuseiFiles", "FrmAbout"}) {
        p.ui.onModal[form] = [](testing::MemoryForm& f) { f.Close(); };
      }
      app::FrmMain main(p.platform);
      ASSERT_TRUE(main.Load());
      p.ui.shownMessages.clear();
      if (idle.empty()) idle = Trace(p, main);
      auto& form = static_cast<testing::MemoryForm&>(main.Form());
      if (way == 0) {
        form.ClickToolbar(button);
      } else if (menu != nullptr) {
        form.ChooseMenu(menu);
      }
      traces[way] = Trace(p, main);
    }
    if (menu == nullptr) {
      EXPECT_EQ(idle, traces[0]) << "separator " << button;
    } else {
      EXPECT_NE(idle, traces[0]) << "button " << button << " did nothing";
      EXPECT_EQ(traces[1], traces[0]) << "button " << button << " and " << menu;
    }
  }
}

TEST_F(MainWindowTest, RunNemurisShowsTheWindowRunsItAndWritesTheSettingsOnExit) {
  bool ran = false;
  p.ui.onRun = [&](testing::MemoryForm& form) {
    ran = true;
    EXPECT_TRUE(form.Shown());
    form.ChooseMenu("MnuExit");
  };
  EXPECT_EQ(0, RunNemuris(platform));
  EXPECT_TRUE(ran);
  EXPECT_EQ("244", Stored("Settings", "Version"));
  EXPECT_EQ("0", Stored("Settings", "FdBackup"));
}

TEST_F(MainWindowTest, RunNemurisEndsWhenTheWindowCannotBeMade) {
  p.faults.FailAt("ui.CreateForm");
  EXPECT_EQ(1, RunNemuris(platform));
}

TEST(DateText, PadsEachPartWithZeros) {
  struct Case {
    platform::Date date;
    bool withYear;
    std::string text;
  } cases[] = {
      {{2026, 12, 20}, true, "20261220"}, {{1999, 1, 5}, true, "19990105"}, {{980, 10, 1}, true, "09801001"},
      {{2000, 3, 7}, false, "0307"},      {{2000, 11, 30}, false, "1130"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, app::DateText(c.date, c.withYear)) << c.text;
}

}  // namespace
}  // namespace nemuris
