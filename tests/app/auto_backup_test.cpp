// The automatic backup on the in-memory platform: the switch, the run that asks nothing, the
// day that has its backup already, the generations kept, and the failures that delete nothing.
#include "app/auto_backup.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "backup/generations.h"
#include "platform/program.h"
#include "tests/support/memory_platform.h"

namespace nemuris::app {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

const std::string kTemp = "C:\\WINDOWS\\TEMP";
const std::string kBackups = "D:\\Backup";
const std::string kSettings = "Software\\Kumotobi\\Nemuris\\Settings";

TEST(AutoBackupSwitch, TakesTheSwitchInAnyCaseWithOrWithoutAList) {
  struct Case {
    const char* args;
    std::optional<std::string> list;
  } cases[] = {
      {"/B", ""},
      {"/b", ""},
      {"/B   ", ""},
      {"/B D:\\My Lists\\sys.baklst", "D:\\My Lists\\sys.baklst"},
      {"/b \"D:\\My Lists\\sys.baklst\"", "D:\\My Lists\\sys.baklst"},
      {"/BD:\\sys.baklst", std::nullopt},
      {"/H", std::nullopt},
      {"", std::nullopt},
      {"D:\\sys.baklst", std::nullopt},
      {" /B", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.list, AutoBackupArguments(c.args)) << c.args;
}

// A machine with the six system files, backups going to D:\Backup, and an archiver stand-in
// that packs the staged copies and writes the program.
struct AutoRig {
  AutoRig() {
    p.fs.AddDrive('D');
    for (const char* f : {"C:\\Autoexec.bat", "C:\\Config.sys", "C:\\WINDOWS\\Win.ini", "C:\\WINDOWS\\System.ini",
                          "C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\User.dat"}) {
      p.fs.AddFile(f, std::string("bytes of ") + f);
    }
    p.fs.AddFolder(kTemp);
    p.fs.AddFolder("C:\\Program Files\\Nemuris");
    p.registry.SetRaw(kSettings, "DefaultDirName", kBackups + '\0');
    p.system.arguments = "/B";
    p.archiver.behaviour = [this](const std::string& line) {
      std::istringstream words(*p.codec.FromSystem(line));
      std::vector<std::string> w;
      for (std::string s; words >> s;) w.push_back(s);
      if (failArchiver) return 1;
      if (w[0] == "a") return p.fs.WriteWholeFile(w[1], "LZH") ? 0 : 2;
      return p.fs.WriteWholeFile(w[3] + w[4].substr(3), "MZ program") ? 0 : 3;
    };
  }
  int Run() { return RunNemuris(p.platform); }
  void LayOutBackup(const std::string& name, const std::vector<std::string>& extra = {}) {
    for (const char* ext : {".exe", ".bat", ".baklst"}) p.fs.AddFile(kBackups + "\\" + name + "\\" + name + ext, "old");
    for (const auto& e : extra) p.fs.AddFile(kBackups + "\\" + name + "\\" + e, "someone else's");
  }
  std::set<std::string> Folders() {
    std::set<std::string> out;
    for (const auto& e : p.fs.Find(kBackups + "\\*", platform::kDirectory)) out.insert(e.name);
    return out;
  }
  testing::MemoryPlatform p;
  bool failArchiver = false;
};

TEST(AutoBackup, BacksUpTheDefaultListAskingNothingThenFindsTheDayDone) {
  AutoRig rig;
  EXPECT_EQ(kAutoDone, rig.Run());
  EXPECT_EQ((std::set<std::string>{"20000803.bat", "20000803.baklst", "20000803.exe"}),
            rig.p.fs.FilesIn(kBackups + "\\20000803"));
  EXPECT_TRUE(rig.p.ui.shownMessages.empty()) << rig.p.ui.shownMessages.front().text;
  EXPECT_TRUE(rig.p.fs.FilesIn(kTemp).empty());
  // The list copy is the preset, as an empty command line would give it.
  EXPECT_EQ(std::string("C:\\Autoexec.bat\r\nC:\\Config.sys\r\nC:\\WINDOWS\\Win.ini\r\nC:\\WINDOWS\\System.ini\r\n"
                        "C:\\WINDOWS\\System.dat\r\nC:\\WINDOWS\\User.dat\r\n"),
            *rig.p.fs.ReadWholeFile(kBackups + "\\20000803\\20000803.baklst"));
  // Nothing of the main window's settings is written by an automatic run.
  EXPECT_FALSE(rig.p.registry.Text(kSettings, "Version").has_value());

  const size_t archiverCalls = rig.p.archiver.commandLines.size();
  EXPECT_EQ(kAutoDone, rig.Run());
  EXPECT_EQ(archiverCalls, rig.p.archiver.commandLines.size()) << "the second run of the day does nothing";
  EXPECT_TRUE(rig.p.ui.shownMessages.empty());
}

// While the archiver packs, the window names the destination on its one line: whole when it
// fits, else with the folders in its middle shortened, the dated folder always whole.
TEST(AutoBackup, TheWindowShowsTheDatedFolderWholeUnderALongPath) {
  struct Case {
    std::string parent;
    std::string shown;
  } cases[] = {
      {"D:\\Backup", "バックアップ先： D:\\Backup\\20000803"},
      {"D:\\BACKUPS\\NEMURIS\\PC1\\DAILY", "バックアップ先： D:\\...\\DAILY\\20000803"},
  };
  for (const Case& c : cases) {
    AutoRig rig;
    rig.p.fs.AddFolder(c.parent);
    rig.p.registry.SetRaw(kSettings, "DefaultDirName", c.parent + '\0');
    std::string shown;
    double width = 0, room = 0;
    auto pack = rig.p.archiver.behaviour;
    rig.p.archiver.behaviour = [&](const std::string& line) {
      for (testing::MemoryForm* f : rig.p.ui.openForms) {
        if (f->Design().name != "FrmAutoBackup") continue;
        shown = (*f)("LblStatus").Text();
        width = f->TextWidthTwips(shown);
        room = (*f)("LblStatus").Width();
      }
      return pack(line);
    };
    EXPECT_EQ(kAutoDone, rig.Run()) << c.parent;
    EXPECT_EQ(c.shown, shown);
    EXPECT_LE(width, room) << shown;
  }
}

TEST(AutoBackup, RunsAgainWhenTodaysFolderIsNotOneCompleteBackup) {
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"notes.txt"}, std::vector<std::string>{}}) {
    AutoRig rig;
    rig.LayOutBackup("20000803", extra);
    if (extra.empty()) {
      ASSERT_TRUE(rig.p.fs.DeleteFile(kBackups + "\\20000803\\20000803.bat"));
    }
    EXPECT_EQ(kAutoDone, rig.Run());
    EXPECT_EQ("MZ program", *rig.p.fs.ReadWholeFile(kBackups + "\\20000803\\20000803.exe"));
  }
}

TEST(AutoBackup, BacksUpTheListNamedAndRefusesOneThatIsMissing) {
  AutoRig rig;
  rig.p.fs.AddFile("D:\\My Lists\\sys.baklst", "C:\\WINDOWS\\Win.ini\r\n");
  rig.p.system.arguments = "/b D:\\My Lists\\sys.baklst";
  EXPECT_EQ(kAutoDone, rig.Run());
  EXPECT_EQ("C:\\WINDOWS\\Win.ini\r\n", *rig.p.fs.ReadWholeFile(kBackups + "\\20000803\\20000803.baklst"));

  AutoRig missing;
  missing.p.system.arguments = "/B D:\\gone.baklst";
  missing.p.ui.Expect({"次のリストファイルが見つかりません。\r\n  D:\\gone.baklst\r\n自動バックアップを中止します。",
                       MessageIcon::Error, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
  EXPECT_EQ(kAutoListUnreadable, missing.Run());
  EXPECT_TRUE(missing.p.ui.AllMessagesShown());
  EXPECT_TRUE(missing.Folders().empty());
}

TEST(AutoBackup, ASecondInstanceEndsSilently) {
  AutoRig rig;
  rig.p.system.otherInstanceRunning = true;
  EXPECT_EQ(kAutoAlreadyRunning, rig.Run());
  EXPECT_TRUE(rig.p.ui.shownMessages.empty());
  EXPECT_TRUE(rig.Folders().empty());
}

// Six complete older backups, one dated folder holding a file of someone else's, one dated
// folder that is not complete, a folder that is no date and a date that is no day.
struct LaidOut : AutoRig {
  LaidOut() {
    for (const char* d : {"20000728", "20000729", "20000730", "20000731", "20000801", "20000802"}) LayOutBackup(d);
    LayOutBackup("20000701", {"readme.txt"});
    LayOutBackup("20000702");
    EXPECT_TRUE(p.fs.DeleteFile(kBackups + "\\20000702\\20000702.baklst"));
    LayOutBackup("Old stuff");
    LayOutBackup("20000231");
  }
};

TEST(AutoBackup, KeepsTheNewestGenerationsAndLeavesEverythingElseAlone) {
  const std::set<std::string> others = {"20000701", "20000702", "20000231", "Old stuff"};
  struct Case {
    const char* stored;  // nullptr: nothing stored
    std::set<std::string> kept;
  } cases[] = {
      {nullptr, {"20000730", "20000731", "20000801", "20000802"}},
      {"3", {"20000801", "20000802"}},
      {"1", {}},
      {"0", {"20000728", "20000729", "20000730", "20000731", "20000801", "20000802"}},
      {"99", {"20000728", "20000729", "20000730", "20000731", "20000801", "20000802"}},
      // A text that is no number reads as 0: the safe side keeps everything.
      {"abc", {"20000728", "20000729", "20000730", "20000731", "20000801", "20000802"}},
      {"100", {"20000730", "20000731", "20000801", "20000802"}},
  };
  for (const Case& c : cases) {
    LaidOut rig;
    if (c.stored) rig.p.registry.SetRaw(kSettings, "Generations", std::string(c.stored) + '\0');
    EXPECT_EQ(kAutoDone, rig.Run()) << (c.stored ? c.stored : "default");
    std::set<std::string> expected = c.kept;
    expected.insert(others.begin(), others.end());
    expected.insert("20000803");
    EXPECT_EQ(expected, rig.Folders()) << (c.stored ? c.stored : "default");
    EXPECT_EQ(2u, rig.p.fs.FilesIn(kBackups + "\\20000702").size());
    EXPECT_EQ(4u, rig.p.fs.FilesIn(kBackups + "\\20000701").size());
  }
}

TEST(AutoBackup, AFailedOrCancelledRunDeletesNothingAndSaysWhy) {
  {
    LaidOut rig;
    rig.failArchiver = true;
    rig.p.ui.Expect({"キャンセルされました。", MessageIcon::Warning, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
    const std::set<std::string> before = rig.Folders();
    EXPECT_EQ(kAutoFileFailed, rig.Run());
    EXPECT_TRUE(rig.p.ui.AllMessagesShown());
    EXPECT_EQ(before, rig.Folders());
  }
  {
    LaidOut rig;
    rig.p.ui.onDoEvents = [&](int) {
      for (testing::MemoryForm* f : rig.p.ui.openForms) {
        if (f->Design().name == "FrmAutoBackup" && f->Get("PicProgress").Visible()) f->Click("CmdCancel");
      }
    };
    // Cancel during the list check: no confirmation follows here, so the click ends the run.
    const std::set<std::string> before = rig.Folders();
    EXPECT_EQ(kAutoCancelled, rig.Run());
    EXPECT_TRUE(rig.p.ui.shownMessages.empty());
    EXPECT_EQ(before, rig.Folders());
    EXPECT_TRUE(rig.p.archiver.commandLines.empty());
  }
  {
    LaidOut rig;
    rig.p.fs.Drive('D').freeBytes = 5;
    rig.p.ui.Expect({"ディスクの空き容量が足りません。\r\nバックアップを中止します。", MessageIcon::Warning,
                     MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
    const std::set<std::string> before = rig.Folders();
    EXPECT_EQ(kAutoNoRoom, rig.Run());
    EXPECT_EQ(before, rig.Folders());
  }
}

TEST(AutoBackup, AWarningThatWouldAskStopsTheRunAndIsShown) {
  AutoRig rig;
  rig.p.fs.AddFile("C:\\My Documents\\long name file.txt", "x");
  rig.p.fs.AddFile("C:\\Program Files\\Nemuris\\Default.baklst", "C:\\My Documents\\long name file.txt\r\n");
  rig.p.ui.Expect({"次の名前は DOS では読めません（空白や、半角 8 文字を超える名前、\r\n"
                   "拡張子が半角 3 文字を超える名前、DOS で使えない文字を含む名前）。\r\n"
                   "短い名前（8.3 形式の別名）もまだないため、リストアバッチはこれらを\r\n"
                   "元に戻せません。\r\n\r\n  C:\\My Documents\\long name file.txt\r\n\r\n自動バックアップを中止します。",
                   MessageIcon::Warning, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
  EXPECT_EQ(kAutoDestinationRefused, rig.Run());
  EXPECT_TRUE(rig.p.ui.AllMessagesShown());
  EXPECT_TRUE(rig.Folders().empty());
}

}  // namespace
}  // namespace nemuris::app
