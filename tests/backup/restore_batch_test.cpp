// The restore batch text, line for line, in every form, with its progress texts and its stops.
#include "backup/restore_batch.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

using platform::kArchive;
using platform::kHidden;
using platform::kReadOnly;
using platform::kSystem;
using Strings = std::vector<std::string>;

Strings Lines(const std::string& text) {
  Strings out;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) out.push_back(text.substr(from, at - from));
  EXPECT_EQ(text.size(), from) << "every line, the last one included, ends with CR LF";
  return out;
}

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
  std::string bytes;
  for (const auto& l : expected) bytes += l + "\r\n";

  const std::string text = Build();
  EXPECT_EQ(bytes, text);
  EXPECT_EQ(58u, Lines(text).size());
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

TEST_F(RestoreBatchTest, DrivesOfThePlainAndFloppyForms) {
  struct Case {
    const char* what;
    std::string floppy;
    int count;
    std::string dest;
    const char* pathLine;  // nullptr: no Path line
    std::string restore;
    std::string programCopy;
  } cases[] = {
      {"plain", "", 0, "D:\\Backup\\20000803\\", nullptr, "C:",
       "Copy D:\\Backup\\20000803\\20000803.Exe C:\\Comeback\\20000803.Exe"},
      {"PC/AT floppy", "a:", 0, "C:\\WINDOWS\\Nemuris\\20000803\\", "Path=a:\\", "C:",
       "Copy C:\\WINDOWS\\Nemuris\\20000803\\20000803.Exe C:\\Comeback\\20000803.Exe"},
      {"PC-9800, one floppy drive", "c:", 1, "A:\\WINDOWS\\Nemuris\\20000803\\", "Path=A:\\", "B:",
       "Copy A:\\WINDOWS\\Nemuris\\20000803\\20000803.Exe B:\\Comeback\\20000803.Exe"},
      {"PC-9800, two floppy drives", "a:", 2, "A:\\WINDOWS\\Nemuris\\20000803\\", "Path=A:\\", "C:",
       "Copy A:\\WINDOWS\\Nemuris\\20000803\\20000803.Exe C:\\Comeback\\20000803.Exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MainWindowFixture run;
    run.state.SysDrive = "C:";
    run.p.fs.AddDrive('A');
    run.p.fs.AddFile("A:\\Config.sys", "x", kHidden);
    run.p.fs.AddFile("C:\\WINDOWS\\Win.ini", "x", kReadOnly);
    run.SetEntries({"A:\\Config.sys", "C:\\WINDOWS\\Win.ini"});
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
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.programCopy));
    const Strings wanted = {
        c.restore + "\\ComeBack\\20000803.Exe",
        "Del " + c.restore + "\\ComeBack\\20000803.Exe",
        "Attrib -H " + c.restore + "\\Config.sys",
        "Attrib -R " + c.restore + "\\WINDOWS\\Win.ini",
        "Copy " + c.restore + "\\Comeback\\0.ast " + c.restore + "\\Config.sys",
        "Copy " + c.restore + "\\Comeback\\1.ast " + c.restore + "\\WINDOWS\\Win.ini",
        "Attrib +H " + c.restore + "\\Config.sys",
        "Attrib +R " + c.restore + "\\WINDOWS\\Win.ini",
    };
    for (const auto& w : wanted) EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), w)) << w;
  }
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
  for (int at = 1; at <= polls + 1; ++at) {
    SCOPED_TRACE(at);
    testing::MainWindowFixture run;
    run.bar.MaxValue(10);
    run.bar.Infomation(true);
    run.p.fs.AddFile("C:\\A.txt", "x", kReadOnly);
    run.p.fs.AddFile("C:\\B.txt", "x");
    run.SetEntries({"C:\\A.txt", "C:\\B.txt"});
    run.p.ui.onDoEvents = [&](int yield) {
      if (yield == at) run.form.Click("CmdCancel");
    };
    const std::string text = backup::BuildRestoreBatch(run.window, "C:\\N\\X\\", "X", "", 0);
    if (at <= polls) {
      EXPECT_EQ("", text);
      // Progress texts stop where the cancel was seen.
      EXPECT_EQ(static_cast<size_t>(at == 1 ? 1 : at - 1), run.Captions().size());
    } else {
      EXPECT_EQ(58u, Lines(text).size()) << "a cancel after the end is the backup run's to see";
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
    app::clsProgressBar display;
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
