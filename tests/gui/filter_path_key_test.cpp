// The destination key filter, through the in-memory text box: every row of its table and the
// edge cases of a typed path.
#include <gtest/gtest.h>

#include "gui/filter_path_key.h"
#include "app/frm_main_form.h"
#include "tests/support/memory_platform.h"

namespace nemuris::gui {
namespace {

struct Case {
  const char* name;
  std::string text;
  int selStart, selLength;
  char32_t key;
  std::string textAfter;
  int caretAfter, selLengthAfter;
  bool beep;
};

class FilterPathKeyTest : public ::testing::TestWithParam<Case> {};

TEST_P(FilterPathKeyTest, TypedKey) {
  const Case& c = GetParam();
  testing::MemoryPlatform p;
  platform::FormHandlers handlers;
  std::unique_ptr<platform::Form> form;
  handlers.keyPress = [&](const std::string& name, int, char32_t& key) {
    if (name == "TxtBackUpDir") FilterPathKey((*form)(name), key, p.ui);
  };
  form = p.ui.CreateForm(app::FrmMainSpec(), handlers);
  auto& main = static_cast<testing::MemoryForm&>(*form);
  auto& box = main.Get("TxtBackUpDir");
  box.SetText(c.text);
  box.SetSelStart(c.selStart);
  box.SetSelLength(c.selLength);

  main.Type("TxtBackUpDir", c.key);

  EXPECT_EQ(c.textAfter, box.Text());
  EXPECT_EQ(c.caretAfter, box.SelStart());
  EXPECT_EQ(c.selLengthAfter, box.SelLength());
  EXPECT_EQ(c.beep ? 1 : 0, p.ui.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FilterPathKeyTest,
    ::testing::Values(
        // Separators.
        Case{"EmptyText", "", 0, 0, U'\\', "", 0, 0, true},
        Case{"AfterTheDriveLetter", "C", 1, 0, U'\\', "C", 1, 0, true},
        Case{"CaretAtOneKeepsSelection", "CD", 1, 1, U'/', "CD", 1, 1, true},
        Case{"AfterTheColon", "C:", 2, 0, U'\\', "C:\\", 3, 0, false},
        Case{"SecondSeparator", "C:\\", 3, 0, U'\\', "C:\\", 3, 0, true},
        Case{"SlashCountsAsSeparator", "C:/", 3, 0, U'\\', "C:/", 3, 0, true},
        Case{"BeforeASeparator", "C:\\WORK\\DATA", 7, 0, U'\\', "C:\\WORK\\DATA", 7, 0, true},
        Case{"BeforeASeparatorDropsSelection", "C:\\WORK\\DATA", 7, 3, U'\\', "C:\\WORK\\DATA", 7, 0, true},
        Case{"InsideAName", "C:\\WORK", 5, 0, U'\\', "C:\\WO\\RK", 6, 0, false},
        Case{"SlashIsNotTurnedIntoBackslash", "C:\\WORK", 5, 0, U'/', "C:\\WO/RK", 6, 0, false},
        Case{"SelectionIsNotReplaced", "C:\\ABC", 4, 2, U'\\', "C:\\A\\BC", 5, 0, false},
        Case{"AtTheEnd", "C:\\WORK", 7, 0, U'\\', "C:\\WORK\\", 8, 0, false},
        Case{"AfterAJapaneseName", "C:\\表示", 5, 0, U'\\', "C:\\表示\\", 6, 0, false},
        // Colons.
        Case{"ColonMovesToTheSecondPlace", "CD:\\WORK", 1, 0, U':', "C:D\\WORK", 2, 0, false},
        Case{"ColonAlreadyThereMovesTheCaret", "C:\\WORK", 1, 0, U':', "C:\\WORK", 2, 0, false},
        Case{"ColonTypedNormally", "CD\\WORK", 1, 0, U':', "C:D\\WORK", 2, 0, false},
        Case{"ColonReplacesTheSelection", "CD\\WORK", 1, 1, U':', "C:\\WORK", 2, 0, false},
        Case{"ColonFirstFound", "CX:Y:", 1, 0, U':', "C:XY:", 2, 0, false},
        Case{"ColonElsewhere", "C:\\WORK", 3, 0, U':', "C:\\WORK", 3, 0, true},
        Case{"ColonFirst", "", 0, 0, U':', "", 0, 0, true},
        // Characters no path holds.
        Case{"Quote", "C:\\", 3, 0, U'"', "C:\\", 3, 0, true},
        Case{"Star", "C:\\", 3, 0, U'*', "C:\\", 3, 0, true},
        Case{"Question", "C:\\", 3, 0, U'?', "C:\\", 3, 0, true},
        Case{"Less", "C:\\", 3, 0, U'<', "C:\\", 3, 0, true},
        Case{"Greater", "C:\\", 3, 0, U'>', "C:\\", 3, 0, true},
        Case{"Bar", "C:\\", 3, 0, U'|', "C:\\", 3, 0, true},
        // Everything else passes.
        Case{"Letter", "C:\\", 3, 0, U'W', "C:\\W", 4, 0, false},
        Case{"Japanese", "C:\\", 3, 0, U'表', "C:\\表", 4, 0, false},
        Case{"Backspace", "C:\\W", 4, 0, U'\b', "C:\\", 3, 0, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nemuris::gui
