// The list validation through the in-memory window: captions, removals, reports, backup mode,
// cancellation and the state the window is left in.
#include "backup/list_validation.h"

#include <gtest/gtest.h>

#include "backup/frm_fusei_files.h"
#include "backup/main_window_run.h"
#include "list/list_commands.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

using platform::MessageIcon;
using Strings = std::vector<std::string>;

const char* const kAllFine = "リスト中のファイルは正常でした。";
const char* const kCancelled = "キャンセルされました。";
const char* const kStart = "正当性検査中...(要時間)";

std::string Cap(int done, int of) { return "正当性検査中...(" + std::to_string(done) + "/" + std::to_string(of) + ")"; }

class ListValidationTest : public ::testing::Test, protected testing::MainWindowFixture {
 protected:
  // Entries whose name holds "BAD" cannot be opened; every other entry is a file.
  void Given(const Strings& entries) {
    for (const auto& e : entries)
      if (e.find("BAD") == std::string::npos) p.fs.AddFile(e, "x");
    SetEntries(entries);
  }
  // Scripts the report dialog: records what it shows and closes it with Enter.
  void ExpectReport() {
    p.ui.onModal["FrmFuseiFiles"] = [this](testing::MemoryForm& f) {
      summary_ = f.Get("LblMain").Text();
      report_ = f.Get("TxtFuseiFiles").Text();
      pointerAtReport_ = p.ui.CurrentPointer();
      listChangedAtReport_ = list.ListChanged;
      f.PressEnter();
      EXPECT_FALSE(f.IsOpen()) << "OK closes the report";
    };
  }
  void TearDown() override {
    // What every run leaves behind, whatever its path.
    EXPECT_FALSE(state.CancelRequested);
    EXPECT_TRUE(form("CmdBackUp").Visible());
    EXPECT_TRUE(form("CmdBrowse").Enabled());
    EXPECT_FALSE(form("PicProgress").Visible());
    EXPECT_EQ(0, bar.MaxValue());
    EXPECT_FALSE(bar.Infomation());
    EXPECT_EQ(platform::Pointer::Default, p.ui.CurrentPointer());
    EXPECT_EQ(outerLongOperation_, state.LongOperationRunning);
  }

  std::string summary_, report_;
  platform::Pointer pointerAtReport_ = platform::Pointer::Hourglass;
  bool listChangedAtReport_ = false;
  bool outerLongOperation_ = false;
};

TEST_F(ListValidationTest, CaptionsRemovalsAndReportsOutsideBackupMode) {
  struct Case {
    const char* what;
    Strings entries;
    Strings after;
    Strings captions;  // empty: not checked
    std::string report;  // empty: nothing removed, the all-fine message
  } cases[] = {
      {"one entry", {"C:\\X"}, {"C:\\X"}, {kStart, Cap(2, 2)}, ""},
      {"three distinct",
       {"C:\\X", "C:\\Y", "C:\\Z"},
       {"C:\\X", "C:\\Y", "C:\\Z"},
       {kStart, Cap(1, 6), Cap(2, 6), Cap(4, 6), Cap(5, 6), Cap(6, 6), Cap(6, 6)},
       ""},
      {"the middle one unreadable",
       {"C:\\X", "C:\\BAD", "C:\\Z"},
       {"C:\\X", "C:\\Z"},
       {kStart, Cap(1, 6), Cap(1, 5), Cap(4, 5), Cap(5, 5), Cap(5, 5)},
       "\r\n （不正なパス）C:\\BAD\r\n"},
      {"A B A keeps the later A",
       {"C:\\A", "C:\\B", "C:\\A"},
       {"C:\\B", "C:\\A"},
       {kStart, Cap(1, 6), Cap(2, 6), Cap(4, 5), Cap(5, 5), Cap(5, 5)},
       "\r\n （重複）C:\\A\r\n"},
      {"A A", {"C:\\A", "C:\\A"}, {"C:\\A"}, {}, "\r\n （重複）C:\\A\r\n"},
      {"A B B A B A leaves a pair", {"C:\\A", "C:\\B", "C:\\B", "C:\\A", "C:\\B", "C:\\A"},
       {"C:\\B", "C:\\B", "C:\\A"}, {}, "\r\n （重複）C:\\A\r\n （重複）C:\\B\r\n （重複）C:\\A\r\n"},
      {"letter case makes entries differ", {"C:\\A.TXT", "c:\\a.txt"}, {"C:\\A.TXT", "c:\\a.txt"}, {}, ""},
      {"every entry unreadable", {"C:\\BAD1", "C:\\BAD2"}, {}, {kStart, Cap(0, 3), Cap(2, 2)},
       "\r\n （不正なパス）C:\\BAD1\r\n （不正なパス）C:\\BAD2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MainWindowFixture run;
    for (const auto& e : c.entries)
      if (e.find("BAD") == std::string::npos) run.p.fs.AddFile(e, "x");
    run.SetEntries(c.entries);
    std::string report;
    if (c.report.empty()) {
      run.p.ui.Expect(testing::Msg(kAllFine, MessageIcon::Information));
    } else {
      run.p.ui.onModal["FrmFuseiFiles"] = [&](testing::MemoryForm& f) {
        report = f.Get("TxtFuseiFiles").Text();
        f.PressEsc();
      };
    }
    backup::RunListValidation(run.window);
    EXPECT_EQ(c.after, run.Entries());
    EXPECT_EQ(c.report, report);
    EXPECT_EQ(!c.report.empty(), run.list.ListChanged);
    if (!c.captions.empty()) {
      EXPECT_EQ(c.captions, run.Captions());
    }
    EXPECT_TRUE(run.p.ui.AllMessagesShown());
  }
}

TEST_F(ListValidationTest, ReportDialogShowsSummaryAndRemovedEntries) {
  Given({"C:\\X", "C:\\BAD", "C:\\X"});
  ExpectReport();
  backup::RunListValidation(window);
  EXPECT_EQ("2個 の不正、または重複した\r\nファイル名を発見したので削除しました。", summary_);
  EXPECT_EQ("\r\n （不正なパス）C:\\BAD\r\n （重複）C:\\X\r\n", report_);
  EXPECT_EQ(platform::Pointer::Default, pointerAtReport_);
  EXPECT_TRUE(listChangedAtReport_);
  EXPECT_EQ((Strings{"C:\\X"}), Entries());
  EXPECT_EQ((Strings{"FrmFuseiFiles"}), p.ui.modalForms);
}

TEST_F(ListValidationTest, WhileItYieldsTheWindowShowsTheBarAndRefusesASecondCheck) {
  Given({"C:\\X", "C:\\Y"});
  int checked = 0;
  p.ui.onDoEvents = [&](int) {
    if (!form("PicProgress").Visible()) return;  // the common ending's yields
    ++checked;
    EXPECT_EQ(form("TxtBackUpDir").Left(), form("PicProgress").Left());
    EXPECT_EQ(form("TxtBackUpDir").Top(), form("PicProgress").Top());
    EXPECT_FALSE(form("CmdBackUp").Visible());
    EXPECT_FALSE(form("CmdBrowse").Enabled());
    EXPECT_EQ(platform::Pointer::Hourglass, p.ui.CurrentPointer());
    EXPECT_TRUE(state.LongOperationRunning);
    // The user chooses the check again from the menu: it beeps and leaves the list alone.
    const int beeps = p.ui.beeps;
    backup::RunListValidation(window);
    EXPECT_EQ(beeps + 1, p.ui.beeps);
    EXPECT_EQ(2, list.Count());
  };
  p.ui.Expect(testing::Msg(kAllFine, MessageIcon::Information));
  backup::RunListValidation(window);
  EXPECT_GT(checked, 0);
}

TEST_F(ListValidationTest, EmptyListOnlyBeeps) {
  backup::RunListValidation(window);
  EXPECT_EQ(1, p.ui.beeps);
  EXPECT_TRUE(Captions().empty());
  EXPECT_TRUE(p.ui.modalForms.empty());
  EXPECT_TRUE(p.ui.shownMessages.empty());
  EXPECT_FALSE(list.ListChanged);
}

TEST_F(ListValidationTest, BackupModeLooksForRepeatsOnlyWhenTheSettingIsZero) {
  struct Case {
    const char* setting;  // nullptr: not stored
    Strings entries;
    Strings after;
    std::string report;  // empty: no dialog and no message
  } cases[] = {
      {nullptr, {"C:\\A", "C:\\A"}, {"C:\\A", "C:\\A"}, ""},
      {"1", {"C:\\A", "C:\\A"}, {"C:\\A", "C:\\A"}, ""},
      {"1", {"C:\\A", "C:\\BAD", "C:\\A"}, {"C:\\A", "C:\\A"}, "\r\n （不正なパス）C:\\BAD\r\n"},
      {"0", {"C:\\A", "C:\\A"}, {"C:\\A"}, "\r\n （重複）C:\\A\r\n"},
      {"0 (skip nothing)", {"C:\\A", "C:\\A"}, {"C:\\A"}, "\r\n （重複）C:\\A\r\n"},
      {"yes", {"C:\\A", "C:\\A"}, {"C:\\A"}, "\r\n （重複）C:\\A\r\n"},  // no number reads as 0
      {"0", {"C:\\A", "C:\\B"}, {"C:\\A", "C:\\B"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "missing");
    testing::MainWindowFixture run;
    run.state.BackupRunning = true;
    run.state.LongOperationRunning = true;  // the backup run's own
    if (c.setting) run.SetSetting("BeforeBackupTest", c.setting);
    for (const auto& e : c.entries)
      if (e.find("BAD") == std::string::npos) run.p.fs.AddFile(e, "x");
    run.SetEntries(c.entries);
    std::string report;
    run.p.ui.onModal["FrmFuseiFiles"] = [&](testing::MemoryForm& f) {
      report = f.Get("TxtFuseiFiles").Text();
      f.PressEnter();
    };
    backup::MainWindowRun context(run.window, {});
    backup::ListValidation(context);
    EXPECT_EQ(c.after, run.Entries());
    EXPECT_EQ(c.report, report);
    EXPECT_TRUE(run.p.ui.shownMessages.empty());
    EXPECT_TRUE(run.state.LongOperationRunning) << "the backup run is still going";
    EXPECT_TRUE(run.state.BackupRunning);
    EXPECT_FALSE(run.state.CancelRequested);
    EXPECT_FALSE(run.form("PicProgress").Visible());
  }
}

TEST_F(ListValidationTest, CancelInTheFirstPassBeforeAnyRemovalSaysCancelledNotAllFine) {
  Given({"C:\\X", "C:\\Y", "C:\\BAD", "C:\\A", "C:\\A"});
  p.ui.onDoEvents = [&](int yield) {
    if (yield == 3) form.PressEsc();  // the poll after C:\Y, before C:\BAD is examined
  };
  p.ui.Expect(testing::Msg(kCancelled, MessageIcon::Warning));
  backup::RunListValidation(window);
  EXPECT_EQ((Strings{"C:\\X", "C:\\Y", "C:\\BAD", "C:\\A", "C:\\A"}), Entries()) << "later entries stay unchecked";
  EXPECT_EQ((Strings{kStart, Cap(1, 10)}), Captions()) << "no final bar after a cancel";
  EXPECT_FALSE(list.ListChanged);
}

TEST_F(ListValidationTest, CancelAfterRemovalsStillReportsThem) {
  struct Case {
    const char* what;
    int cancelAtYield;
    Strings after;
    std::string report;
  } cases[] = {
      // Yields: 1 start, 2-4 first pass, then the duplicate pass.
      {"in the first pass", 3, {"C:\\A", "C:\\A", "C:\\BAD2"}, "\r\n （不正なパス）C:\\BAD1\r\n"},
      {"in the duplicate pass", 5, {"C:\\A"}, "\r\n （不正なパス）C:\\BAD1\r\n （不正なパス）C:\\BAD2\r\n （重複）C:\\A\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MainWindowFixture run;
    const Strings entries = {"C:\\A", "C:\\BAD1", "C:\\A", "C:\\BAD2"};
    run.p.fs.AddFile("C:\\A", "x");
    run.SetEntries(entries);
    run.p.ui.onDoEvents = [&](int yield) {
      if (yield == c.cancelAtYield) run.form.Click("CmdCancel");
    };
    std::string report;
    run.p.ui.onModal["FrmFuseiFiles"] = [&](testing::MemoryForm& f) {
      report = f.Get("TxtFuseiFiles").Text();
      f.PressEnter();
    };
    backup::RunListValidation(run.window);
    EXPECT_EQ(c.after, run.Entries());
    EXPECT_EQ(c.report, report);
    EXPECT_TRUE(run.list.ListChanged);
    EXPECT_FALSE(run.state.CancelRequested);
  }
}

TEST_F(ListValidationTest, RepeatsLeaveTheListWithTheSelectionOfTheEntriesThatStay) {
  Given({"C:\\A", "C:\\B", "C:\\A", "C:\\C"});
  form.SelectEntries("LstBackUpFiles", {0, 2, 3}, 3);
  ExpectReport();
  backup::RunListValidation(window);
  EXPECT_EQ((Strings{"C:\\B", "C:\\A", "C:\\C"}), Entries());
  EXPECT_FALSE(list.LstBackUpFiles.Selected(0));
  EXPECT_TRUE(list.LstBackUpFiles.Selected(1));
  EXPECT_TRUE(list.LstBackUpFiles.Selected(2));
  EXPECT_EQ(2, list.LstBackUpFiles.ListIndex());
}

// The list box catches up with the duplicate pass in one rebuild: one repaint, whether the
// pass ends or is cancelled, and the box repaints normally while the pass yields.
TEST_F(ListValidationTest, TheRebuildAfterTheDuplicatePassRepaintsTheListOnce) {
  struct Case {
    const char* what;
    int cancelAtYield;  // 0: never
    Strings after;
  } cases[] = {
      {"to its end", 0, {"C:\\A", "C:\\B", "C:\\C"}},
      // Yields: 1 start, 2-5 first pass, 6 after the first repeat is taken out.
      {"cancelled midway", 6, {"C:\\B", "C:\\A", "C:\\B", "C:\\C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MainWindowFixture run;
    for (const char* e : {"C:\\A", "C:\\B", "C:\\C"}) run.p.fs.AddFile(e, "x");
    run.SetEntries({"C:\\A", "C:\\B", "C:\\A", "C:\\B", "C:\\C"});
    testing::MemoryControl& box = run.form.Get("LstBackUpFiles");
    bool heldAtAYield = false;
    run.p.ui.onDoEvents = [&](int yield) {
      heldAtAYield = heldAtAYield || box.UpdateHeld();
      if (yield == c.cancelAtYield) run.form.Click("CmdCancel");
    };
    run.p.ui.onModal["FrmFuseiFiles"] = [](testing::MemoryForm& f) { f.PressEnter(); };
    const int repaints = box.ListRepaints();
    backup::RunListValidation(run.window);
    EXPECT_EQ(c.after, run.Entries());
    EXPECT_EQ(1, box.ListRepaints() - repaints);
    EXPECT_FALSE(box.UpdateHeld());
    EXPECT_FALSE(heldAtAYield) << "the list must repaint while the check yields";
  }
}

// Until the pass ends the list box still holds the repeats it has taken out; saving then would
// write them. Save is refused like the other list commands, and works again afterwards.
TEST_F(ListValidationTest, SaveWhileTheCheckRunsIsRefused) {
  Given({"C:\\A", "C:\\B", "C:\\A"});
  state.AppFolder = "C:\\";
  int tried = 0;
  p.ui.onDoEvents = [&](int) {
    if (!form("PicProgress").Visible()) return;
    ++tried;
    const int beeps = p.ui.beeps;
    EXPECT_EQ(list::SaveOutcome::Failed, list::SaveListCommand(window));  // no dialog shows
    EXPECT_EQ(beeps + 1, p.ui.beeps);
  };
  ExpectReport();
  backup::RunListValidation(window);
  EXPECT_GT(tried, 0);
  EXPECT_EQ(nullptr, p.fs.File("C:\\Default.baklst"));
  p.ui.onDoEvents = nullptr;
  platform::FileDialogResult chosen;
  chosen.outcome = platform::FileDialogResult::Outcome::Ok;
  chosen.fileName = "C:\\kept.baklst";
  p.ui.fileDialogAnswers = {chosen};
  EXPECT_EQ(list::SaveOutcome::Saved, list::SaveListCommand(window));
  EXPECT_EQ("C:\\B\r\nC:\\A\r\n", p.fs.File("C:\\kept.baklst")->bytes);
}

TEST_F(ListValidationTest, StaleCancelFromAnIdleWindowDoesNotStopTheCheck) {
  Given({"C:\\A", "C:\\A"});
  state.CancelRequested = true;  // Esc pressed before the check started
  ExpectReport();
  backup::RunListValidation(window);
  EXPECT_EQ((Strings{"C:\\A"}), Entries());
}

TEST(FrmFuseiFiles, LayoutOfTheReportDialog) {
  const platform::FormSpec& f = backup::FrmFuseiFilesSpec();
  EXPECT_EQ("不正なファイル", f.caption);
  EXPECT_EQ(platform::BorderStyle::FixedToolWindow, f.border);
  EXPECT_FALSE(f.minButton);
  EXPECT_FALSE(f.maxButton);
  EXPECT_FALSE(f.showInTaskbar);
  EXPECT_TRUE(f.systemPosition);
  EXPECT_EQ(4425, f.clientWidth);
  EXPECT_EQ(3135, f.clientHeight);
  EXPECT_EQ(gui::kIconResource, f.iconResource);
  ASSERT_EQ(3u, f.controls.size());
  const auto& label = f.controls[0];
  EXPECT_EQ("LblMain", label.name);
  EXPECT_EQ(210, label.left);
  EXPECT_EQ(105, label.top);
  EXPECT_TRUE(label.autoSize);
  const auto& box = f.controls[1];
  EXPECT_EQ("TxtFuseiFiles", box.name);
  EXPECT_EQ(platform::ControlKind::TextBox, box.kind);
  EXPECT_EQ((std::vector<int>{105, 525, 4215, 2115}), (std::vector<int>{box.left, box.top, box.width, box.height}));
  EXPECT_TRUE(box.multiLine);
  EXPECT_TRUE(box.readOnly);
  EXPECT_EQ(3, box.scrollBars);
  EXPECT_EQ(platform::kButtonFaceColour, box.backColour);
  const auto& ok = f.controls[2];
  EXPECT_EQ("CmdOk", ok.name);
  EXPECT_EQ("&OK", ok.text);
  EXPECT_EQ((std::vector<int>{1575, 2730, 1380, 330}), (std::vector<int>{ok.left, ok.top, ok.width, ok.height}));
  EXPECT_TRUE(ok.isDefault);
  EXPECT_TRUE(ok.isCancel);
}

TEST(FrmFuseiFiles, WithoutTheDialogTheRemovedEntriesAreStillShown) {
  testing::MemoryPlatform p;
  p.faults.FailAt("ui.CreateForm");
  p.ui.Expect(testing::Msg("1個 の不正\r\n （重複）C:\\A\r\n", MessageIcon::Information));
  backup::ShowFuseiFiles(p.platform, "1個 の不正", " （重複）C:\\A\r\n");
}

}  // namespace
}  // namespace nemuris
