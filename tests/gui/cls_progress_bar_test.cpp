// The progress display drawn on the in-memory picture box: what it draws, in which order, and
// how the counts behave at the edges.
#include "gui/cls_progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "app/frm_main_form.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

using testing::MemoryControl;

// One drawing operation of the surface, read back from the in-memory log.
struct Op {
  std::string kind;  // "text", "box", "cls", "refresh"
  double a = 0, b = 0, c = 0, d = 0;
  std::string text;  // caption, or the box colour
};

Op Parse(const std::string& line) {
  std::istringstream in(line);
  Op op;
  in >> op.kind;
  if (op.kind == "text") {
    in >> op.a >> op.b;
    in.get();
    std::getline(in, op.text);
  } else if (op.kind == "box") {
    in >> op.a >> op.b >> op.c >> op.d >> op.text;
  }
  return op;
}

// The in-memory log prints six significant digits.
void ExpectLogged(double expected, double logged) {
  EXPECT_NEAR(expected, logged, std::abs(expected) * 1e-5 + 1e-9);
}

std::vector<Op> Ops(const std::vector<std::string>& lines) {
  std::vector<Op> ops;
  for (const auto& l : lines) ops.push_back(Parse(l));
  return ops;
}

// The main window's picture box, bound as start-up binds it.
class ProgressBarTest : public ::testing::Test {
 protected:
  ProgressBarTest() : form_(p_.ui.CreateForm(app::FrmMainSpec(), {})) { bar_.Target(Pic()); }
  MemoryControl& Pic() { return static_cast<testing::MemoryForm&>(*form_).Get("PicProgress"); }
  // The caption drawn since the last clear, or "" when none.
  std::string Caption() {
    for (const auto& op : Ops(Pic().Drawing()))
      if (op.kind == "text") return op.text;
    return "";
  }
  Op Box() {
    for (const auto& op : Ops(Pic().Drawing()))
      if (op.kind == "box") return op;
    return {};
  }

  testing::MemoryPlatform p_;
  std::unique_ptr<platform::Form> form_;
  gui::clsProgressBar bar_;
};

TEST_F(ProgressBarTest, InformationModeDrawsCentredCaptionThenInvertingBarThenRefreshes) {
  bar_.MaxValue(8);
  bar_.Infomation(true);
  EXPECT_FALSE(bar_.Percent());
  EXPECT_EQ(8, bar_.BarHeight());
  EXPECT_EQ(8, bar_.BarWidth());
  EXPECT_EQ(0x00C00000u, bar_.BarColor());
  EXPECT_TRUE(Pic().DrawLog().empty()) << "binding and writing MaxValue draw nothing";

  bar_.Plus(3, "正当性検査中...(3/8)");
  const auto log = Ops(Pic().DrawLog());
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ("cls", log[0].kind);
  EXPECT_EQ("text", log[1].kind);
  EXPECT_EQ("box", log[2].kind);
  EXPECT_EQ("refresh", log[3].kind);

  const std::string caption = "正当性検査中...(3/8)";
  EXPECT_EQ(caption, log[1].text);
  ExpectLogged(8 / 2.0 - Pic().TextWidth(caption) / 2, log[1].a);
  ExpectLogged((8 - Pic().TextHeight(caption)) / 2, log[1].b);
  EXPECT_EQ(0, log[2].a);
  EXPECT_EQ(0, log[2].b);
  EXPECT_EQ(3, log[2].c);
  EXPECT_EQ(8, log[2].d);
  EXPECT_EQ("0xc00000", log[2].text);

  // An increment of 0 changes the caption only.
  bar_.Plus(0, "新しい文字");
  EXPECT_EQ("新しい文字", Caption());
  EXPECT_EQ(3, Box().c);
  EXPECT_EQ(3, bar_.CurrentValue());
}

// Each new stage shows at once (a call that blocks for seconds may follow it); only a count
// moving on under the same words, or the bar alone, may wait for the screen's next frame, and
// the full bar never waits.
TEST_F(ProgressBarTest, NewStagesRefreshAtOnceAndCountsMayWaitForTheNextFrame) {
  struct Step {
    int increment;  // -1: Max
    std::string caption;
    const char* refresh;
  };
  const std::vector<Step> run = {
      {0, "バックアップ準備中...", "refresh"},
      {1, "一時フォルダにコピー中...", "refresh"},
      {1, "一時フォルダにコピー中...", "refresh soon"},
      {1, "一時フォルダにコピー中...", "refresh soon"},
      {0, "圧縮中...", "refresh"},
      {1, "自己解凍書庫に変換中...", "refresh"},
      {0, "バッチファイル作成中...(0.1%)", "refresh"},
      {0, "バッチファイル作成中...(12.5%)", "refresh soon"},
      {0, "正当性検査中...(要時間)", "refresh"},
      {1, "正当性検査中...(9/10)", "refresh"},
      {1, "正当性検査中...(10/10)", "refresh soon"},
      {-1, "正当性検査中...(10/10)", "refresh"},
  };
  bar_.MaxValue(100);
  bar_.Infomation(true);
  for (const Step& step : run) {
    const size_t before = Pic().DrawLog().size();
    if (step.increment < 0) {
      bar_.Max(step.caption);
    } else {
      bar_.Plus(step.increment, step.caption);
    }
    ASSERT_GT(Pic().DrawLog().size(), before) << step.caption;
    EXPECT_EQ(step.refresh, Pic().DrawLog().back()) << step.caption;
  }
  // The step that fills the bar shows at once, with its count; after Unload the first
  // caption is a new stage again.
  bar_.Unload();
  bar_.MaxValue(2);
  bar_.Infomation(true);
  bar_.Plus(1, "(1/2)");
  bar_.Plus(1, "(2/2)");
  EXPECT_EQ("refresh", Pic().DrawLog().back());
  bar_.Unload();
  bar_.MaxValue(2);
  bar_.Infomation(true);
  bar_.Plus(1, "(1/2)");
  EXPECT_EQ("refresh", Pic().DrawLog().back());
}

TEST_F(ProgressBarTest, PercentCaptionsRoundHalfToEvenAndCentreTheDigits) {
  struct Case {
    int maxValue;
    int factor;
    std::vector<std::pair<int, std::string>> stepsAndCaption;  // total steps reached -> caption
  } cases[] = {
      {16, 625, {{2, "12%"}, {6, "38%"}, {16, "100%"}}},
      {3, 3333, {{1, "33%"}, {2, "67%"}, {3, "100%"}}},
      {20000, 0, {{1, "0%"}, {19999, "0%"}, {20000, "100%"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxValue);
    bar_.Unload();
    bar_.MaxValue(c.maxValue);
    bar_.Percent(true);
    EXPECT_FALSE(bar_.Infomation());
    EXPECT_EQ(c.factor, bar_.PercentFactor());
    int reached = 0;
    for (const auto& [steps, caption] : c.stepsAndCaption) {
      bar_.Plus(steps - reached, "ignored in percent mode");
      reached = steps;
      EXPECT_EQ(caption, Caption());
      const std::string digits = caption.substr(0, caption.size() - 1);
      const Op text = Ops(Pic().Drawing())[0];
      SCOPED_TRACE("centred on the digits alone");
      ExpectLogged(c.maxValue / 2.0 - Pic().TextWidth(digits) / 2, text.a);
      EXPECT_EQ(steps, Box().c);
    }
  }
}

TEST_F(ProgressBarTest, FullBarIgnoresPlusButMaxStillRedraws) {
  bar_.MaxValue(3);
  bar_.Infomation(true);
  for (int i = 1; i <= 3; ++i) bar_.Plus(1, "step " + std::to_string(i));
  const size_t drawn = Pic().DrawLog().size();
  bar_.Plus(0, "too late");
  EXPECT_EQ("step 3", Caption());
  EXPECT_EQ(drawn, Pic().DrawLog().size()) << "a full bar does not even clear";

  bar_.Max("final");
  EXPECT_EQ("final", Caption());
  EXPECT_EQ(3, Box().c);
}

TEST_F(ProgressBarTest, CurrentValueStaysWithinTheBar) {
  struct Case {
    const char* what;
    int maxValue;
    int before;  // steps taken before, with MaxValue 10 and no Unload
    int increment;
    int expected;
    bool plusDraws;
  } cases[] = {
      {"an increment past the end stops at MaxValue", 4, 3, 5, 4, true},
      {"MaxValue below the steps already taken gives a full bar", 4, 5, 1, 5, false},
      {"a negative increment stops at 0", 4, 1, -3, 0, true},
      {"MaxValue 0 stays idle", 0, 0, 1, 0, false},
      {"a negative MaxValue stays idle", -5, 0, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bar_.Unload();
    bar_.MaxValue(10);
    bar_.Infomation(true);
    bar_.Plus(c.before, "before");
    bar_.MaxValue(c.maxValue);
    const size_t drawn = Pic().DrawLog().size();
    bar_.Plus(c.increment, "after");
    EXPECT_EQ(c.expected, bar_.CurrentValue());
    EXPECT_EQ(c.plusDraws, Pic().DrawLog().size() != drawn);
  }
}

TEST_F(ProgressBarTest, MaxWithNoModeDrawsFullBarWithoutCaption) {
  bar_.MaxValue(5);
  bar_.Max("not shown");
  EXPECT_EQ("", Caption());
  EXPECT_EQ(5, Box().c);
  EXPECT_EQ(5, Box().d);
}

TEST_F(ProgressBarTest, UnloadBlanksTheSurfaceAndIdlesTheDisplay) {
  bar_.MaxValue(16);
  bar_.Percent(true);
  bar_.Plus(6, "");
  bar_.Unload();
  EXPECT_TRUE(Pic().Drawing().empty());
  EXPECT_FALSE(bar_.Percent());
  EXPECT_FALSE(bar_.Infomation());
  EXPECT_EQ(0, bar_.MaxValue());
  EXPECT_EQ(0, bar_.CurrentValue());
  EXPECT_EQ(0, bar_.PercentFactor());
  EXPECT_EQ(0, bar_.ShownPercent());
  EXPECT_EQ(0, bar_.BarHeight());
  EXPECT_EQ(0x00C00000u, bar_.BarColor());

  const size_t drawn = Pic().DrawLog().size();
  bar_.Plus(1, "nothing");
  EXPECT_EQ(drawn, Pic().DrawLog().size());

  // Written again, it works as new.
  bar_.MaxValue(2);
  bar_.Infomation(true);
  bar_.Plus(1, "again");
  EXPECT_EQ("again", Caption());
  EXPECT_EQ(1, Box().c);
}

}  // namespace
}  // namespace nemuris
