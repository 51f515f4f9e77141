// The automatic backup on the in-memory platform: the switch, the run that asks nothing, the
// day that has its backup already, the generations kept, and the failures that delete nothing.
#include "app/auto_backup.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "archiver/lzh_archive.h"
#include "core/numbers.h"
#include "archiver/sfx_stub.h"
#include "backup/generations.h"
#include "backup/restore_menu.h"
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
const std::string kSettingsLower = "software\\kumotobi\\nemuris\\settings";  // as the registry stand-in keys it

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
// that packs the staged copies with the archiver's own member writer (stored, level 0) and puts
// the DOS extractor in front of the archive, as the library's a and s commands do.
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
      if (w[0] == "a") {
        std::vector<std::uint8_t> archive;
        for (int i = 0;; ++i) {
          const auto bytes = p.fs.ReadWholeFile(kTemp + "\\" + std::to_string(i) + ".ast");
          if (!bytes) break;
          lzh::MemberSource m;
          m.name = std::to_string(i) + ".ast";
          m.data = reinterpret_cast<const std::uint8_t*>(bytes->data());
          m.size = bytes->size();
          lzh::AppendMember(archive, m, lzh::Lh5Options{});
        }
        lzh::AppendEnd(archive);
        return p.fs.WriteWholeFile(w[1], std::string(archive.begin(), archive.end())) ? 0 : 2;
      }
      const std::string program(reinterpret_cast<const char*>(lzh::kSfxStub), lzh::kSfxStubSize);
      return p.fs.WriteWholeFile(w[3] + w[4].substr(3), program + *p.fs.ReadWholeFile(w[2])) ? 0 : 3;
    };
  }
  int Run() { return RunNemuris(p.platform); }
  // A backup made by the program on an earlier day.
  void BackUpOn(const char* yyyymmdd) {
    const platform::Date today = p.system.today;
    const std::string d = yyyymmdd;
    p.system.today = {std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2))};
    const std::optional<std::string> generations = p.registry.QueryValue(kSettings, "Generations");
    p.registry.SetRaw(kSettings, "Generations", std::string("0") + '\0');
    EXPECT_EQ(kAutoDone, Run()) << yyyymmdd;
    if (generations) {
      p.registry.SetRaw(kSettings, "Generations", *generations);
    } else {
      p.registry.keys[kSettingsLower].erase("generations");
    }
    p.system.today = today;
  }
  std::set<std::string> Folders() {
    std::set<std::string> out;
    for (const auto& e : p.fs.Find(kBackups + "\\*", platform::kDirectory)) out.insert(e.name);
    return out;
  }
  std::string Product(const std::string& name, const char* ext) { return kBackups + "\\" + name + "\\" + name + ext; }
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

TEST(AutoBackup, RunsAgainWhenTodaysFolderIsNotOneWholeBackup) {
  // What may be in today's folder before a run, and whether the run must make the backup again.
  struct Case {
    const char* what;
    std::function<void(AutoRig&)> change;
    bool madeAgain;
  } cases[] = {
      {"a whole backup and a file of the user's", [](AutoRig& r) { r.p.fs.AddFile(kBackups + "\\20000803\\notes.txt", "mine"); }, false},
      {"a list copy left empty by a full drive",
       [](AutoRig& r) { ASSERT_TRUE(r.p.fs.WriteWholeFile(r.Product("20000803", ".baklst"), "")); }, true},
      {"no batch", [](AutoRig& r) { ASSERT_TRUE(r.p.fs.DeleteFile(r.Product("20000803", ".bat"))); }, true},
      {"a batch cut short",
       [](AutoRig& r) {
         const std::string b = *r.p.fs.ReadWholeFile(r.Product("20000803", ".bat"));
         ASSERT_TRUE(r.p.fs.WriteWholeFile(r.Product("20000803", ".bat"), b.substr(0, b.size() - 4)));
       },
       true},
      {"a program one byte short",
       [](AutoRig& r) {
         const std::string e = *r.p.fs.ReadWholeFile(r.Product("20000803", ".exe"));
         ASSERT_TRUE(r.p.fs.WriteWholeFile(r.Product("20000803", ".exe"), e.substr(0, e.size() - 1)));
       },
       true},
      {"a program with a byte past its archive",
       [](AutoRig& r) {
         ASSERT_TRUE(r.p.fs.WriteWholeFile(r.Product("20000803", ".exe"), *r.p.fs.ReadWholeFile(r.Product("20000803", ".exe")) + "x"));
       },
       true},
      {"a list copy of one entry fewer than the program's members",
       [](AutoRig& r) {
         const std::string l = *r.p.fs.ReadWholeFile(r.Product("20000803", ".baklst"));
         ASSERT_TRUE(r.p.fs.WriteWholeFile(r.Product("20000803", ".baklst"), l.substr(l.find("\r\n") + 2)));
       },
       true},
  };
  for (const Case& c : cases) {
    AutoRig rig;
    ASSERT_EQ(kAutoDone, rig.Run());
    const std::string made = *rig.p.fs.ReadWholeFile(rig.Product("20000803", ".exe"));
    c.change(rig);
    EXPECT_FALSE(::testing::Test::HasFatalFailure()) << c.what;
    EXPECT_EQ(c.madeAgain, backup::CheckBackup(rig.p.platform, kBackups + "\\20000803") != backup::BackupState::Whole)
        << c.what;
    const size_t archiverCalls = rig.p.archiver.commandLines.size();
    EXPECT_EQ(kAutoDone, rig.Run()) << c.what;
    EXPECT_EQ(c.madeAgain, rig.p.archiver.commandLines.size() > archiverCalls) << c.what;
    EXPECT_TRUE(backup::IsWholeBackup(rig.p.platform, kBackups + "\\20000803")) << c.what;
    EXPECT_EQ(made, *rig.p.fs.ReadWholeFile(rig.Product("20000803", ".exe"))) << c.what;
    EXPECT_TRUE(rig.p.ui.shownMessages.empty()) << c.what;
  }
}

TEST(AutoBackup, ADayWhoseMoveFailedLeavesNothingAndIsMadeByTheNextRun) {
  // The lengths of the products, from the same run on a roomy drive.
  AutoRig roomy;
  ASSERT_EQ(kAutoDone, roomy.Run());
  const int64_t exe = *roomy.p.fs.FileLength(roomy.Product("20000803", ".exe"));
  const int64_t bat = *roomy.p.fs.FileLength(roomy.Product("20000803", ".bat"));
  const int64_t lst = *roomy.p.fs.FileLength(roomy.Product("20000803", ".baklst"));

  AutoRig rig;
  rig.p.shell.roomCounts = true;  // as Wine's shell: a target that does not fit is left empty, and 0 returned
  // The drive fills up while the run packs: after the capacity check only the program still fits.
  rig.p.ui.onDoEvents = [&](int) {
    if (rig.p.fs.FileLength(kTemp + "\\20000803.baklst")) rig.p.fs.Drive('D').freeBytes = exe + 1;
  };
  rig.p.ui.Expect({"次のファイルを D: に移せませんでした。\r\n  20000803.bat（" + numbers::FormatGrouped(bat) +
                       " バイト）\r\n  20000803.baklst（" + std::to_string(lst) + " バイト）\r\n\r\n必要な空き容量: " +
                       numbers::FormatGrouped(bat + lst) + " バイト\r\nD: の今の空き容量: 0 バイト\r\n\r\n" +
                       "空き容量を確保してください。\r\n今日のバックアップは、次の自動バックアップでやり直します。",
                   MessageIcon::Error, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
  EXPECT_EQ(kAutoFileFailed, rig.Run());
  EXPECT_TRUE(rig.p.ui.AllMessagesShown());
  EXPECT_TRUE(rig.Folders().empty()) << "the run made today's folder and takes it away with what it holds";
  EXPECT_TRUE(rig.p.fs.FilesIn(kTemp).empty()) << "nobody is there to move the products by hand";

  rig.p.ui.onDoEvents = nullptr;
  rig.p.fs.Drive('D').freeBytes = 100LL * 1024 * 1024;
  rig.p.ui.shownMessages.clear();
  EXPECT_EQ(kAutoDone, rig.Run()) << "the same day, the next run makes the backup";
  EXPECT_TRUE(backup::IsWholeBackup(rig.p.platform, kBackups + "\\20000803"));
  EXPECT_TRUE(rig.p.ui.shownMessages.empty());
}

TEST(AutoBackup, AFailedRunTakesOnlyTheProductsFromAFolderItDidNotMake) {
  AutoRig rig;
  rig.p.fs.AddFile(kBackups + "\\20000803\\notes.txt", "mine");
  rig.p.fs.AddFile(rig.Product("20000803", ".baklst"), "");  // an earlier run's, left empty
  rig.failArchiver = true;
  rig.p.ui.Expect({"キャンセルされました。", MessageIcon::Warning, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
  EXPECT_EQ(kAutoFileFailed, rig.Run());
  EXPECT_EQ((std::set<std::string>{"notes.txt"}), rig.p.fs.FilesIn(kBackups + "\\20000803"));
}

TEST(AutoBackup, RemovesOnlyTheArchiversOwnTemporariesThatAnEarlierRunLeft) {
  AutoRig rig;
  const std::vector<std::string> ours = {"lzh1.tmp", "lzh1A2F.tmp", "LZHFFFF.TMP", "lzo3c.tmp"};
  const std::set<std::string> others = {"lzh.tmp", "lzh12345.tmp", "lzhnotes.tmp", "lzh1A2F.tmp.txt", "xlzh1.tmp",
                                        "lzh-1.tmp", "lzi1.tmp", "other.tmp"};
  for (const auto& f : ours) rig.p.fs.AddFile(kTemp + "\\" + f, "half an archive");
  for (const auto& f : others) rig.p.fs.AddFile(kTemp + "\\" + f, "someone else's");
  EXPECT_EQ(kAutoDone, rig.Run());
  EXPECT_EQ(others, rig.p.fs.FilesIn(kTemp));
  for (const auto& f : ours) EXPECT_TRUE(backup::IsArchiverTemporaryName(f)) << f;
  for (const auto& f : others) EXPECT_FALSE(backup::IsArchiverTemporaryName(f)) << f;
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

// Six older backups made by the program, one dated folder holding a file of someone else's
// beside a backup, one whose list copy a full drive left empty, a folder that is no date and a
// date that is no day.
struct LaidOut : AutoRig {
  LaidOut() {
    for (const char* d : {"20000728", "20000729", "20000730", "20000731", "20000801", "20000802", "20000701", "20000702"}) {
      BackUpOn(d);
    }
    p.fs.AddFile(kBackups + "\\20000701\\readme.txt", "mine");
    EXPECT_TRUE(p.fs.WriteWholeFile(Product("20000702", ".baklst"), ""));
    p.fs.AddFile(kBackups + "\\Old stuff\\Old stuff.exe", "old");
    p.fs.AddFile(kBackups + "\\20000231\\20000231.exe", "old");
    p.ui.shownMessages.clear();
  }
};

TEST(AutoBackup, KeepsTheNewestGenerationsAndLeavesEverythingElseAlone) {
  const std::set<std::string> others = {"20000701", "20000702", "20000231", "Old stuff"};
  const std::set<std::string> all = {"20000728", "20000729", "20000730", "20000731", "20000801", "20000802"};
  struct Case {
    const char* stored;  // nullptr: nothing stored
    std::optional<uint32_t> dword;
    std::set<std::string> kept;
  } cases[] = {
      {nullptr, std::nullopt, {"20000730", "20000731", "20000801", "20000802"}},
      {"3", std::nullopt, {"20000801", "20000802"}},
      {" 3 ", std::nullopt, {"20000801", "20000802"}},
      {"1", std::nullopt, {}},
      {"0", std::nullopt, all},
      {"99", std::nullopt, all},
      // Anything but a whole number from 0 to 99 gives the default.
      {"abc", std::nullopt, {"20000730", "20000731", "20000801", "20000802"}},
      {"1e3", std::nullopt, {"20000730", "20000731", "20000801", "20000802"}},
      {"100", std::nullopt, {"20000730", "20000731", "20000801", "20000802"}},
      // A number stored as a DWORD is that number, not its bytes.
      {nullptr, 2u, {"20000802"}},
      {nullptr, 0u, all},
  };
  for (const Case& c : cases) {
    const std::string what = c.stored ? c.stored : c.dword ? "DWORD " + std::to_string(*c.dword) : "default";
    LaidOut rig;
    if (c.stored) rig.p.registry.SetRaw(kSettings, "Generations", std::string(c.stored) + '\0');
    if (c.dword) rig.p.registry.SetDword(kSettings, "Generations", *c.dword);
    EXPECT_EQ(kAutoDone, rig.Run()) << what;
    std::set<std::string> expected = c.kept;
    expected.insert(others.begin(), others.end());
    expected.insert("20000803");
    expected.insert(backup::kRestoreMenuName);
    EXPECT_EQ(expected, rig.Folders()) << what;
    EXPECT_EQ(3u, rig.p.fs.FilesIn(kBackups + "\\20000702").size()) << what;
    EXPECT_EQ(4u, rig.p.fs.FilesIn(kBackups + "\\20000701").size()) << what;
    EXPECT_TRUE(rig.p.ui.shownMessages.empty()) << what;
    // The restore menu offers what is left, and nothing that went.
    const std::string menu = rig.p.fs.ReadWholeFile(kBackups + "\\" + backup::kRestoreMenuName).value_or("");
    for (const char* d : {"20000728", "20000729", "20000730", "20000731", "20000801", "20000802", "20000803"}) {
      const bool kept = std::string(d) == "20000803" || c.kept.count(d) > 0;
      EXPECT_EQ(kept, menu.find("\\" + std::string(d) + "\\" + d + ".Bat") != std::string::npos) << d << " " << what;
    }
    EXPECT_NE(menu.find("\\20000701\\20000701.Bat"), std::string::npos) << "whole beside a file of the user's";
    EXPECT_NE(menu.find("\\20000702\\20000702.Bat"), std::string::npos) << "not whole, yet listed and marked";
    EXPECT_NE(menu.find(backup::MenuDate("20000702") + "  (not whole)"), std::string::npos) << what;
  }
}

TEST(AutoBackup, AnOldBackupThatCannotGoWholeStaysWholeAndIsNamedWithItsCause) {
  // Keeping 1: every older generation is to go; one has a read-only product, one a product open
  // in another program. Both stay whole, the others go.
  LaidOut rig;
  rig.p.registry.SetRaw(kSettings, "Generations", std::string("1") + '\0');
  ASSERT_TRUE(rig.p.fs.SetAttributes(rig.Product("20000729", ".bat"), platform::kReadOnly | platform::kArchive));
  rig.p.fs.File(rig.Product("20000801", ".exe"))->inUse = true;
  rig.p.ui.Expect({"古いバックアップを削除できませんでした。\r\n"
                   "  D:\\Backup\\20000729\r\n    （読み取り専用: D:\\Backup\\20000729\\20000729.bat）\r\n"
                   "  D:\\Backup\\20000801\r\n    （ほかのプログラムが使用中: D:\\Backup\\20000801\\20000801.exe）\r\n"
                   "これらのバックアップはそのまま残してあります。\r\n不要なら読み取り専用を解除してください。\r\n"
                   "使用中のプログラムを終了してください。\r\n次の自動バックアップで、もう一度削除を試みます。",
                   MessageIcon::Warning, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
  EXPECT_EQ(kAutoOldNotRemoved, rig.Run());
  EXPECT_TRUE(rig.p.ui.AllMessagesShown());
  std::set<std::string> expected = {"20000729", "20000801", "20000803", "20000701", "20000702", "20000231", "Old stuff",
                                    backup::kRestoreMenuName};
  EXPECT_EQ(expected, rig.Folders());
  EXPECT_TRUE(backup::IsWholeBackup(rig.p.platform, kBackups + "\\20000729"));
  EXPECT_TRUE(backup::IsWholeBackup(rig.p.platform, kBackups + "\\20000801"));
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
    EXPECT_TRUE(rig.p.fs.FilesIn(kTemp).empty());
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
    const size_t archiverCalls = rig.p.archiver.commandLines.size();
    EXPECT_EQ(kAutoCancelled, rig.Run());
    EXPECT_TRUE(rig.p.ui.shownMessages.empty());
    EXPECT_EQ(before, rig.Folders());
    EXPECT_EQ(archiverCalls, rig.p.archiver.commandLines.size());
  }
  {
    // Cancel once the program is made: the staged program goes with the rest.
    LaidOut rig;
    rig.p.ui.onDoEvents = [&](int) {
      if (!rig.p.fs.FileLength(kTemp + "\\20000803.exe")) return;
      for (testing::MemoryForm* f : rig.p.ui.openForms) {
        if (f->Design().name == "FrmAutoBackup") f->Click("CmdCancel");
      }
    };
    rig.p.ui.Expect({"キャンセルされました。", MessageIcon::Warning, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
    const std::set<std::string> before = rig.Folders();
    EXPECT_EQ(kAutoCancelled, rig.Run());
    EXPECT_TRUE(rig.p.ui.AllMessagesShown());
    EXPECT_EQ(before, rig.Folders());
    EXPECT_TRUE(rig.p.fs.FilesIn(kTemp).empty());
  }
  {
    LaidOut rig;
    rig.p.fs.Drive('D').freeBytes = 5;
    rig.p.ui.Expect({"ディスクの空き容量が足りません。\r\nバックアップを中止します。", MessageIcon::Warning,
                     MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
    const std::set<std::string> before = rig.Folders();
    EXPECT_EQ(kAutoNoRoom, rig.Run());
    EXPECT_EQ(before, rig.Folders());
    EXPECT_TRUE(rig.p.fs.FilesIn(kTemp).empty());
  }
}

TEST(AutoBackup, ADestinationStoredWithATrailingBackslashGivesOneBackslash) {
  AutoRig rig;
  rig.p.registry.SetRaw(kSettings, "DefaultDirName", kBackups + "\\" + '\0');
  EXPECT_EQ(kAutoDone, rig.Run());
  EXPECT_TRUE(backup::IsWholeBackup(rig.p.platform, kBackups + "\\20000803"));
  const std::string batch = *rig.p.fs.ReadWholeFile(rig.Product("20000803", ".bat"));
  EXPECT_NE(std::string::npos, batch.find("Copy D:\\Backup\\20000803\\20000803.Exe "));
  EXPECT_EQ(std::string::npos, batch.find("\\\\"));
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
