// The restore batch text, line for line, in every form, with its progress texts and its stops.
#include "backup/restore_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "backup/dos_paths.h"
#include "tests/backup/batch_lines.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

using platform::kArchive;
using platform::kHidden;
using platform::kReadOnly;
using platform::kSystem;
using testing::InOrder;
using testing::Lines;
using testing::Strings;

class RestoreBatchTest : public ::testing::Test, protected testing::MainWindowFixture {
 protected:
  RestoreBatchTest() {
    // The backup run has its bar running when it asks for the batch.
    bar.MaxValue(20);
    bar.Infomation(true);
  }
  void Given(const std::vector<std::pair<std::string, uint32_t>>& entries) {
    Strings names;
    for (const auto& [path, attributes] : entries) {
      p.fs.AddFile(path, "x", attributes);
      names.push_back(path);
    }
    SetEntries(names);
  }
  std::string Build(const std::string& floppy = "", int count = 0,
                    const std::string& dest = "C:\\WINDOWS\\Nemuris\\20000803\\") {
    return backup::BuildRestoreBatch(window, dest, "20000803", floppy, count);
  }
};

TEST_F(RestoreBatchTest, WorkedExampleLineForLine) {
  Given({{"C:\\Autoexec.bat", kReadOnly | kArchive}, {"C:\\WINDOWS\\Win.ini", kArchive}});
  SetSetting("ResFilesCopy", "False");
  const std::string credit = std::string("Echo") + std::string(20, ' ') + backup::kBatchCredit;
  const Strings expected = {
      "Echo off",
      "Cls",
      "Echo      =-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-",
      "Echo      Restoration Batch File of 'Nemuris-no-hako'",
      credit,
      "Echo      =-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-",
      "Echo:",
      "Pause",
      "Cls",
      "Echo:",
      "Echo   ------------------------------------",
      "Echo     Making a temporary directory...",
      "Echo   ------------------------------------",
      "Echo:",
      "C:",
      "Cd C:\\",
      "Md ComeBack",
      "Cd ComeBack",
      "Echo:",
      "Echo   ----------------------------------------------------------",
      "Echo     Copying the backup file to the temporary directory...",
      "Echo   ----------------------------------------------------------",
      "Copy C:\\WINDOWS\\Nemuris\\20000803\\20000803.Exe C:\\Comeback\\20000803.Exe",
      "Echo:",
      "C:\\ComeBack\\20000803.Exe",
      "Echo:",
      "Del C:\\ComeBack\\20000803.Exe",
      "Echo:",
      "Echo   --------------------------------------------------------",
      "Echo     Changing the file attribute of the restoration tip...",
      "Echo   --------------------------------------------------------",
      "Echo:",
      "Attrib -R C:\\Autoexec.bat",
      "Echo:",
      "Echo   ---------------------------",
      "Echo     Starting restoration...",
      "Echo   ---------------------------",
      "Echo:",
      "Copy C:\\Comeback\\0.ast C:\\Autoexec.bat",
      "Copy C:\\Comeback\\1.ast C:\\WINDOWS\\Win.ini",
      "Echo:",
      "Echo   --------------------------------------------------------------------------",
      "Echo     Changing the file attribute of the restoration to the initial state...",
      "Echo   --------------------------------------------------------------------------",
      "Echo:",
      "Attrib +R C:\\Autoexec.bat",
      "Echo:",
      "Echo   --------------------------------------",
      "Echo     Deleting the temporary directory...",
      "Echo   --------------------------------------",
      "Echo:",
      "Del *.*",
      "Cd..",
      "Rd Comeback",
      "Echo:",
      "Echo   Restoration completed!",
      "Echo   Please take out the disk, and restart your machine.",
      "Echo on",
  };
  ASSERT_EQ(58u, expected.size());
  // The lines that make the batch safe, each after the worked example's line it follows (counted
  // from 1): the backup it restores, named in the banner; stale files of an earlier restore go; a
  // missing program, an extractor's error or a missing Attrib stops the batch before any copy; the
  // program readies the targets; a deleted folder is made again; the program proves every copy
  // before the temporary folder goes, and the batch says the restore is incomplete where it cannot;
  // the list that check reads.
  const std::string program = "C:\\WINDOWS\\Nemuris\\20000803\\20000803.Exe";
  const std::vector<std::pair<size_t, Strings>> added = {
      {6, {"Echo      Backup of 2000/08/03 (Thu): C:\\WINDOWS\\Nemuris\\20000803\\20000803.Exe"}},
      {18, {"If exist C:\\ComeBack\\*.ast Del C:\\ComeBack\\*.ast",
            "If exist C:\\ComeBack\\20000803.Exe Del C:\\ComeBack\\20000803.Exe",
            "If exist C:\\ComeBack\\*.kep Del C:\\ComeBack\\*.kep",
            "If exist C:\\ComeBack\\VERIFIED Del C:\\ComeBack\\VERIFIED"}},
      {23, {"If not exist C:\\ComeBack\\20000803.Exe goto NoBackup"}},
      {25, {"If errorlevel 1 goto Broken"}},
      {32, {"Path=C:\\WINDOWS\\Command", "If not exist C:\\WINDOWS\\Command\\Attrib.exe goto NoAttrib",
            "If not exist " + program + " goto NoBackup", program + " /P 2", "If errorlevel 1 goto Stopped"}},
      {39, {"If exist C:\\WINDOWS\\NUL goto Md1", "Md C:\\WINDOWS", ":Md1"}},
      {46, {"If not exist " + program + " goto Unchecked", program + " /V 2", "If errorlevel 2 goto Unchecked",
            "If errorlevel 1 goto Incomplete",
            "If not exist C:\\ComeBack\\VERIFIED goto Unchecked"}},
      {57,
       {"Goto End", ":Incomplete", "Echo   Restoration is incomplete: the files named above did not come back.",
        "Goto Kept", ":Unchecked", "Echo   Restoration is incomplete: the restored files could not be checked.",
        ":Kept", "Echo   The backup's copies stay in C:\\ComeBack: run this batch again to try once more.",
        "Goto End", ":NoBackup", "Echo   The backup file was not found: " + program,
        "Goto Stopped", ":NoAttrib", "Echo   Attrib.exe was not found in C:\\WINDOWS\\Command\\", "Goto Stopped",
        ":Broken", "Echo   The backup file could not be extracted (see the message above).", ":Stopped",
        "Echo   Restoration stopped: no file was copied.", ":End", ":Target 0 = C:\\Autoexec.bat",
        ":Target 1 = C:\\WINDOWS\\Win.ini"}},
  };
  std::string bytes;
  auto next = added.begin();
  for (size_t i = 0; i < expected.size(); ++i) {
    bytes += expected[i] + "\r\n";
    if (next != added.end() && next->first == i + 1) {
      for (const auto& l : next->second) bytes += l + "\r\n";
      ++next;
    }
  }

  const std::string text = Build();
  EXPECT_EQ(bytes, text);
  EXPECT_TRUE(InOrder(expected, Lines(text))) << "every line of the worked example, in its order";
  for (char ch : std::string(backup::kBatchCredit)) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "plain ASCII";

  const Strings progress = Captions();
  ASSERT_EQ(8u, progress.size()) << "2n + 4 progress texts";
  EXPECT_EQ("バッチファイル作成中...(14.2%)", progress.front());
  EXPECT_EQ("バッチファイル作成中...(71%)", progress[4]) << "a whole number shows no decimal";
  EXPECT_EQ("バッチファイル作成中...(100%)", progress.back());
  EXPECT_EQ(20 - 0, bar.MaxValue());
  EXPECT_EQ(0, bar.CurrentValue()) << "the batch texts never advance the run's bar";
  EXPECT_EQ(platform::Pointer::Default, p.ui.CurrentPointer());
}

// Every path keeps its own drive under the letter that drive has when the batch runs. Only a
// PC-9800 booted from its floppy moves letters: its floppy drives come first, then the hard
// disks in their Windows order.
TEST_F(RestoreBatchTest, EveryPathOnItsOwnDriveUnderItsRestoreLetter) {
  struct Case {
    const char* what;
    std::string floppy;
    int count;
    char sys;                 // the Windows drive
    std::string other;        // a second hard disk with an entry
    std::string dest;
    const char* pathLine;     // nullptr: no Path line
    std::string restore;      // the system drive at restore time
    std::string otherThen;    // the second hard disk at restore time
    std::string destThen;
  } cases[] = {
      {"plain", "", 0, 'C', "D", "D:\\Backup\\20000803\\", nullptr, "C:", "D:", "D:\\Backup\\20000803\\"},
      {"PC/AT floppy", "a:", 0, 'C', "D", "C:\\WINDOWS\\Nemuris\\20000803\\", "Path=a:\\", "C:", "D:",
       "C:\\WINDOWS\\Nemuris\\20000803\\"},
      // Windows on A:, a second partition on B:, the floppy drive(s) from C:, more drives after.
      {"PC-9800, one floppy drive", "c:", 1, 'A', "B", "A:\\WINDOWS\\Nemuris\\20000803\\", "Path=A:\\", "B:", "C:",
       "B:\\WINDOWS\\Nemuris\\20000803\\"},
      {"PC-9800, two floppy drives", "c:", 2, 'A', "B", "A:\\WINDOWS\\Nemuris\\20000803\\", "Path=A:\\", "C:", "D:",
       "C:\\WINDOWS\\Nemuris\\20000803\\"},
      {"PC-9800, backup on a drive after the floppy", "b:", 1, 'A', "A", "E:\\Backup\\20000803\\", "Path=A:\\", "B:",
       "B:", "E:\\Backup\\20000803\\"},
      // The floppy drives on A: and B:, the hard disks from C: (set up as on a PC/AT).
      {"PC-9800 lettered as a PC/AT, one drive", "a:", 1, 'C', "D", "D:\\Backup\\20000803\\", "Path=A:\\", "B:", "C:",
       "C:\\Backup\\20000803\\"},
      {"PC-9800 lettered as a PC/AT, two drives", "a:", 2, 'C', "D", "D:\\Backup\\20000803\\", "Path=A:\\", "C:", "D:",
       "D:\\Backup\\20000803\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MainWindowFixture run;
    const std::string sys(1, c.sys);
    run.state.SysDrive = sys + ":";
    run.state.WinFolder = sys + ":\\WINDOWS";
    run.p.fs.AddDrive(c.sys);
    run.p.fs.AddDrive(c.other[0]);
    run.p.fs.AddFile(c.other + ":\\dsrc\\x.txt", "x", kHidden);
    run.p.fs.AddFile(sys + ":\\WINDOWS\\Win.ini", "x", kReadOnly);
    run.SetEntries({c.other + ":\\dsrc\\x.txt", sys + ":\\WINDOWS\\Win.ini"});
    const Strings lines = Lines(backup::BuildRestoreBatch(run.window, c.dest, "20000803", c.floppy, c.count));
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(c.pathLine != nullptr, lines[1].rfind("Path=", 0) == 0);
    if (c.pathLine) {
      EXPECT_EQ(c.pathLine, lines[1]);
    }
    const size_t md = static_cast<size_t>(std::find(lines.begin(), lines.end(), "Md ComeBack") - lines.begin());
    ASSERT_LT(md, lines.size());
    EXPECT_EQ(c.restore, lines[md - 2]);
    EXPECT_EQ("Cd " + c.restore + "\\", lines[md - 1]);
    const std::string x = c.otherThen + "\\dsrc\\x.txt", ini = c.restore + "\\WINDOWS\\Win.ini";
    const Strings wanted = {
        "Copy " + c.destThen + "20000803.Exe " + c.restore + "\\Comeback\\20000803.Exe",
        c.restore + "\\ComeBack\\20000803.Exe",
        "Del " + c.restore + "\\ComeBack\\20000803.Exe",
        "Attrib -H " + x,
        "Attrib -R " + ini,
        "Copy " + c.restore + "\\Comeback\\0.ast " + x,
        "Copy " + c.restore + "\\Comeback\\1.ast " + ini,
        "Attrib +H " + x,
        "Attrib +R " + ini,
    };
    for (const auto& w : wanted) EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), w)) << w;
    // A drive of the targets other than the restore drive is looked for before anything is
    // copied, and named when it is not there.
    const std::string other = c.otherThen.substr(0, 1);
    const auto check = std::find(lines.begin(), lines.end(), "If not exist " + other + ":\\NUL goto NoDrive" + other);
    if (c.otherThen == c.restore) {
      EXPECT_EQ(lines.end(), check);
      continue;
    }
    ASSERT_NE(lines.end(), check);
    const auto firstCopy = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Copy ", 0) == 0; });
    EXPECT_LT(check, firstCopy);
    const auto label = std::find(lines.begin(), lines.end(), ":NoDrive" + other);
    ASSERT_NE(lines.end(), label);
    EXPECT_EQ("Echo   Drive " + other + ": is not there: the files to restore on it have nowhere to go.", *(label + 1));
    EXPECT_EQ("Goto Stopped", *(label + 2));
  }
}

// With Windows on A: and the backup on another drive after the floppy drive, a PC-9800 floppy
// gives today's text: the worked example's lines with the restore drive B: and the Path line.
TEST_F(RestoreBatchTest, PcNineEightHundredFloppyWithWindowsOnAKeepsTheTextOfOld) {
  testing::MainWindowFixture at;
  at.state.SysDrive = "A:";
  at.state.WinFolder = "A:\\WINDOWS";
  at.p.fs.AddDrive('A');
  at.p.fs.AddFile("A:\\Autoexec.bat", "x", kReadOnly | kArchive);
  at.p.fs.AddFile("A:\\WINDOWS\\Win.ini", "x", kArchive);
  at.SetEntries({"A:\\Autoexec.bat", "A:\\WINDOWS\\Win.ini"});
  const std::string text = backup::BuildRestoreBatch(at.window, "D:\\Nemuris\\20000803\\", "20000803", "b:", 1);

  testing::MainWindowFixture plain;
  plain.p.fs.AddFile("C:\\Autoexec.bat", "x", kReadOnly | kArchive);
  plain.p.fs.AddFile("C:\\WINDOWS\\Win.ini", "x", kArchive);
  plain.SetEntries({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
  std::string expected = backup::BuildRestoreBatch(plain.window, "D:\\Nemuris\\20000803\\", "20000803", "", 0);
  for (size_t at = expected.find("C:"); at != std::string::npos; at = expected.find("C:", at + 2)) expected[at] = 'B';
  expected.insert(std::string("Echo off\r\n").size(), "Path=A:\\\r\n");
  // Attrib comes from the floppy, which row 2 has put on the path.
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = expected.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    expected.replace(at, from.size(), to);
  };
  replace("Path=B:\\WINDOWS\\Command\r\n", "");
  replace("If not exist B:\\WINDOWS\\Command\\Attrib.exe", "If not exist A:\\Attrib.exe");
  replace("Attrib.exe was not found in B:\\WINDOWS\\Command\\", "Attrib.exe was not found in A:\\");
  // The program's check reads the floppy's batch; the plain batch lies beside the program.
  replace("20000803.Exe /P 2\r\n", "20000803.Exe /P 2 A:\\Autoexec.bat\r\n");
  replace("20000803.Exe /V 2\r\n", "20000803.Exe /V 2 A:\\Autoexec.bat\r\n");
  EXPECT_EQ(expected, text);
}

// A name DOS cannot open is written by its short alias, in Attrib and Copy lines and in the
// program's copy; a name DOS can open stays exactly as listed, whatever alias it has.
TEST_F(RestoreBatchTest, NamesDosCannotOpenGoByTheirAlias) {
  p.fs.AddDrive('D');
  p.fs.AddFile("C:\\My Documents\\年賀状リスト.xls", "x", kReadOnly);
  p.fs.SetAlias("C:\\My Documents", "MYDOCU~1");
  p.fs.SetAlias("C:\\My Documents\\年賀状リスト.xls", "年賀状~1.XLS");
  p.fs.AddFile("C:\\年賀状.xls", "x", kHidden);
  p.fs.SetAlias("C:\\年賀状.xls", "NOTTHIS.XLS");
  p.fs.AddFile("C:\\WINDOWS\\Win.ini", "x");
  p.fs.AddFolder("D:\\Backups\\December2026\\20000803");
  p.fs.SetAlias("D:\\Backups\\December2026", "DECEMB~1");
  SetEntries({"C:\\My Documents\\年賀状リスト.xls", "C:\\年賀状.xls", "C:\\WINDOWS\\Win.ini"});
  const Strings lines = Lines(Build("", 0, "D:\\Backups\\December2026\\20000803\\"));
  const Strings wanted = {
      "Copy D:\\Backups\\DECEMB~1\\20000803\\20000803.Exe C:\\Comeback\\20000803.Exe",
      "Attrib -R C:\\MYDOCU~1\\年賀状~1.XLS",
      "Attrib -H C:\\年賀状.xls",
      "Copy C:\\Comeback\\0.ast C:\\MYDOCU~1\\年賀状~1.XLS",
      "Copy C:\\Comeback\\1.ast C:\\年賀状.xls",
      "Copy C:\\Comeback\\2.ast C:\\WINDOWS\\Win.ini",
      "Attrib +R C:\\MYDOCU~1\\年賀状~1.XLS",
      "Attrib +H C:\\年賀状.xls",
      // The program's check is told which targets DOS reaches through an alias.
      ":Target 0 ~ C:\\MYDOCU~1\\年賀状~1.XLS",
      ":Target 1 = C:\\年賀状.xls",
      ":Target 2 = C:\\WINDOWS\\Win.ini",
  };
  for (const auto& w : wanted) EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), w)) << w;

  // The same on a PC-9800 floppy: the alias is moved to the drive's letter after the boot.
  testing::MainWindowFixture pc98;
  pc98.state.SysDrive = "A:";
  pc98.state.WinFolder = "A:\\WINDOWS";
  pc98.p.fs.AddDrive('A');
  pc98.p.fs.AddFile("A:\\Program Files\\x.txt", "x");
  pc98.p.fs.SetAlias("A:\\Program Files", "PROGRA~1");
  pc98.SetEntries({"A:\\Program Files\\x.txt"});
  const Strings moved = Lines(backup::BuildRestoreBatch(pc98.window, "A:\\N\\X\\", "X", "c:", 1));
  EXPECT_NE(moved.end(), std::find(moved.begin(), moved.end(), "Copy B:\\Comeback\\0.ast B:\\PROGRA~1\\x.txt"));
}

// % is a legal character of a DOS name, and COMMAND.COM reads it as the start of a variable:
// "C:\100%\50%OFF.TXT" would name C:\100OFF.TXT. Every line that names a path writes each %
// as %%, which COMMAND.COM reads back as one %.
TEST_F(RestoreBatchTest, PercentSignsInPathsAreDoubledInEveryLine) {
  p.fs.AddDrive('D');
  p.fs.AddFile("D:\\100%\\50%OFF.TXT", "x", kHidden);
  p.fs.AddFile("C:\\WINDOWS\\Win.ini", "x");
  p.fs.AddFolder("C:\\Back%up\\20%");
  state.WinFolder = "C:\\WIN%DOWS";
  SetEntries({"D:\\100%\\50%OFF.TXT", "C:\\WINDOWS\\Win.ini"});
  const std::string text = backup::BuildRestoreBatch(window, "C:\\Back%up\\20%\\", "20%", "", 0);
  const Strings lines = Lines(text);
  const std::string target = "D:\\100%%\\50%%OFF.TXT", program = "C:\\Back%%up\\20%%\\20%%.Exe";
  const Strings wanted = {
      "Echo      Backup: " + program,
      "If exist C:\\ComeBack\\20%%.Exe Del C:\\ComeBack\\20%%.Exe",
      "Copy " + program + " C:\\Comeback\\20%%.Exe",
      "If not exist C:\\ComeBack\\20%%.Exe goto NoBackup",
      "C:\\ComeBack\\20%%.Exe",
      "Del C:\\ComeBack\\20%%.Exe",
      "Path=C:\\WIN%%DOWS\\Command",
      "If not exist C:\\WIN%%DOWS\\Command\\Attrib.exe goto NoAttrib",
      "Attrib -H " + target,
      program + " /P 2",
      "If exist D:\\100%%\\NUL goto Md1",
      "Md D:\\100%%",
      "Copy C:\\Comeback\\0.ast " + target,
      "Attrib +H " + target,
      program + " /V 2",
      "Echo   The backup file was not found: " + program,
      "Echo   Attrib.exe was not found in C:\\WIN%%DOWS\\Command\\",
      ":Target 0 = " + target,
  };
  for (const auto& w : wanted) EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), w)) << w;
  for (const auto& line : lines) {
    size_t run = 0;
    for (char c : line + " ") {
      if (c == '%') {
        ++run;
        continue;
      }
      EXPECT_EQ(0u, run % 2) << "a lone % in: " << line;
      run = 0;
    }
  }
}

// Paths at DOS's limits (a folder part of 64 bytes, 79 in all), with every attribute, the
// overwrite switch and a two-digit staged copy, keep every line within COMMAND.COM's 127
// characters; a line past them stops the build.
TEST_F(RestoreBatchTest, EveryLineFitsTheDosCommandLine) {
  std::string deep = "C:";  // a folder part of 63 bytes
  for (int i = 1; i <= 7; ++i) deep += "\\L" + std::to_string(i) + "234567";
  const std::string deepest = deep.substr(0, deep.size() - 1) + "\\A";  // 64
  std::vector<std::pair<std::string, uint32_t>> entries;
  for (int i = 0; i < 11; ++i) entries.push_back({deepest + "\\ABCDEF" + std::to_string(10 + i) + ".TXT", kReadOnly | kHidden | kSystem});
  Given(entries);
  SetSetting("ResFilesCopy", "True");
  state.WinFolder = deep.substr(0, deep.size() - 8) + "\\WINDOWS";
  const std::string text = Build("", 0, "D" + deepest.substr(1) + "\\");
  ASSERT_FALSE(text.empty());
  size_t longest = 0;
  for (const auto& line : Lines(text)) longest = std::max(longest, line.size());
  EXPECT_LE(longest, backup::kDosCommandLineLimit);
  EXPECT_GE(longest, 100u) << "the limits were reached";

  testing::MainWindowFixture past;
  const std::string entry = "C:\\" + std::string(60, 'A') + "\\" + std::string(60, 'B') + ".TXT";
  past.p.fs.AddFile(entry, "x");
  past.SetEntries({entry});
  past.p.ui.Expect(testing::Msg("リストアバッチの次の行が DOS のコマンドラインの長さ（127 文字）を超えるため、バッチを作れません。\r\n"
                                "Copy C:\\Comeback\\0.ast " + entry,
                                platform::MessageIcon::Error));
  EXPECT_EQ("", backup::BuildRestoreBatch(past.window, "C:\\N\\X\\", "X", "", 0));
  EXPECT_TRUE(past.state.CancelRequested);
}

TEST_F(RestoreBatchTest, OverwriteSwitchFollowsResFilesCopy) {
  struct Case {
    const char* stored;  // nullptr: not stored
    std::string tail;
  } cases[] = {{"True", " /-y"}, {"False", ""}, {nullptr, ""}, {"false", " /-y"}, {"", " /-y"}, {"1", " /-y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    testing::MainWindowFixture run;
    if (c.stored) run.SetSetting("ResFilesCopy", c.stored);
    run.p.fs.AddFile("C:\\A.txt", "x");
    run.p.fs.AddFile("C:\\B.txt", "x");
    run.SetEntries({"C:\\A.txt", "C:\\B.txt"});
    const Strings lines = Lines(backup::BuildRestoreBatch(run.window, "C:\\N\\X\\", "X", "", 0));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Copy C:\\Comeback\\0.ast C:\\A.txt" + c.tail));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Copy C:\\Comeback\\1.ast C:\\B.txt" + c.tail));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Copy C:\\N\\X\\X.Exe C:\\Comeback\\X.Exe"))
        << "the program's own copy never asks";
  }
}

TEST_F(RestoreBatchTest, AttribLinesFollowEachEntrysAttributes) {
  struct Case {
    uint32_t attributes;
    const char* clear;  // nullptr: no Attrib line at all
    const char* restore;
  } cases[] = {
      {kHidden, "Attrib -H C:\\F.dat", "Attrib +H C:\\F.dat"},
      {kReadOnly | kHidden | kSystem | kArchive, "Attrib -R -H -S C:\\F.dat", "Attrib +R +H +S C:\\F.dat"},
      {kSystem | kReadOnly, "Attrib -R -S C:\\F.dat", "Attrib +R +S C:\\F.dat"},
      {kArchive, nullptr, nullptr},
      {0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    testing::MainWindowFixture run;
    run.p.fs.AddFile("C:\\F.dat", "x", c.attributes);
    run.SetEntries({"C:\\F.dat"});
    const Strings lines = Lines(backup::BuildRestoreBatch(run.window, "C:\\N\\X\\", "X", "", 0));
    Strings attrib;
    for (const auto& l : lines)
      if (l.rfind("Attrib", 0) == 0) attrib.push_back(l);
    if (c.clear) {
      EXPECT_EQ((Strings{c.clear, c.restore}), attrib);
      // Clearing comes before the copies, restoring after them.
      const auto copy = std::find(lines.begin(), lines.end(), "Copy C:\\Comeback\\0.ast C:\\F.dat");
      EXPECT_LT(std::find(lines.begin(), lines.end(), c.clear), copy);
      EXPECT_GT(std::find(lines.begin(), lines.end(), c.restore), copy);
    } else {
      EXPECT_TRUE(attrib.empty());
    }
  }
}

TEST_F(RestoreBatchTest, CancelSeenAtAnyPollGivesTheEmptyText) {
  // Two entries: the begin, the program copy, the step after the first heading, two entries
  // twice and the step after the last heading poll; the yield after the end does not.
  const int polls = 2 * 2 + 4;
  auto build = [](int cancelAt, testing::MainWindowFixture& run) {
    run.bar.MaxValue(10);
    run.bar.Infomation(true);
    run.p.fs.AddFile("C:\\A.txt", "x", kReadOnly);
    run.p.fs.AddFile("C:\\B.txt", "x");
    run.SetEntries({"C:\\A.txt", "C:\\B.txt"});
    run.p.ui.onDoEvents = [&run, cancelAt](int yield) {
      if (yield == cancelAt) run.form.Click("CmdCancel");
    };
    return backup::BuildRestoreBatch(run.window, "C:\\N\\X\\", "X", "", 0);
  };
  testing::MainWindowFixture uncancelled;
  const std::string whole = build(0, uncancelled);
  ASSERT_FALSE(whole.empty());
  for (int at = 1; at <= polls + 1; ++at) {
    SCOPED_TRACE(at);
    testing::MainWindowFixture run;
    const std::string text = build(at, run);
    if (at <= polls) {
      EXPECT_EQ("", text);
      // Progress texts stop where the cancel was seen.
      EXPECT_EQ(static_cast<size_t>(at == 1 ? 1 : at - 1), run.Captions().size());
    } else {
      EXPECT_EQ(whole, text) << "a cancel after the end is the backup run's to see";
    }
    EXPECT_EQ(platform::Pointer::Hourglass, run.p.ui.CurrentPointer()) << "the run's clean-up restores it";
    EXPECT_TRUE(run.state.CancelRequested) << "the run still has to see the cancel";
  }
}

TEST_F(RestoreBatchTest, EntryThatVanishedAfterStagingStopsTheBatchAsAnError) {
  p.fs.AddFile("C:\\A.txt", "x");
  SetEntries({"C:\\A.txt", "C:\\Gone.txt"});
  p.ui.Expect(testing::Msg(
      "次のファイルの属性を読み取れませんでした。\r\nC:\\Gone.txt\r\n\r\nバックアップの後に削除または移動された可能性があります。",
      platform::MessageIcon::Error));
  EXPECT_EQ("", Build());
  EXPECT_TRUE(state.CancelRequested) << "so the run ends through its clean-up as cancelled";
}

TEST_F(RestoreBatchTest, BatchProgressClimbsWithoutPassingOneHundred) {
  for (int n : {0, 1, 2, 3, 7, 30, 100, 498, 499, 32767}) {
    SCOPED_TRACE(n);
    gui::clsProgressBar display;
    display.Target(form("PicProgress"));
    backup::BatchProgress progress(display, n);
    float last = 0;
    progress.StepBatchProgress(2);
    for (int i = 0; i < 2 * n + 3; ++i) {
      if (i > 0) progress.StepBatchProgress(0);
      EXPECT_GE(progress.ShownPercent(), last);
      EXPECT_LE(progress.ShownPercent(), 100.0f);
      last = progress.ShownPercent();
    }
    // The largest one-decimal step that cannot overshoot: a tenth more would.
    EXPECT_GT((progress.Step() + 0.1f) * (2 * n + 3), 100.0f);
    progress.StepBatchProgress(1);
    EXPECT_EQ(0.0f, progress.ShownPercent()) << "reset after the end";
  }
}

}  // namespace
}  // namespace nemuris
