// Help, the destination folder browser and the About box, through the in-memory platform.
#include <gtest/gtest.h>

#include "gui/cls_progress_bar.h"
#include "app/frm_about.h"
#include "app/frm_main_form.h"
#include "app/main_window_commands.h"
#include "tests/support/main_window_fixture.h"

namespace nemuris::app {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

class MainWindowCommands : public ::testing::Test, protected testing::MainWindowFixture {
 protected:
  MainWindowCommands() { state.AppFolder = "C:\\Program Files\\Nemuris"; }
};

TEST_F(MainWindowCommands, HelpOpensTheFileOrSaysItIsMissing) {
  const std::string help = "C:\\Program Files\\Nemuris\\Nemuris.hlp";
  struct Case {
    bool exists;
    uint32_t attributes;
    bool opens;
  } cases[] = {{true, platform::kArchive, true}, {false, 0, false}, {true, platform::kHidden, false},
               {true, platform::kSystem, false}};
  for (const auto& c : cases) {
    testing::MainWindowFixture fresh;
    fresh.state.AppFolder = "C:\\Program Files\\Nemuris";
    auto& p = fresh.p;
    auto& w = fresh.window;
    if (c.exists) p.fs.AddFile(help, "help", c.attributes);
    if (!c.opens) {
      p.ui.Expect({"ヘルプ(Nemuris.hlp)が見つかりませんでした。\r\nファイルをダウンロードし直してください。",
                   MessageIcon::Error, MessageButtons::Ok, MessageAnswer::Ok, "", 0, nullptr});
    }
    HelpCommand(w);
    ASSERT_EQ(c.opens ? 1u : 0u, p.shell.calls.size()) << c.attributes;
    if (c.opens) {
      const auto& args = p.shell.calls[0].arguments;
      EXPECT_EQ((std::vector<std::string>{"", help, "", help, "4"}), args);
    }
  }
}

TEST_F(MainWindowCommands, FolderBrowserReplacesTheDestinationOnlyWhenAFolderIsChosen) {
  auto& box = form.Get("TxtBackUpDir");
  box.SetText("C:\\WINDOWS\\Nemuris\\20000803");
  box.SetSelStart(3);
  form.SetFocusName("LstBackUpFiles");

  p.shell.browseAnswers = {""};  // cancelled
  BrowseDestination(window);
  EXPECT_EQ("C:\\WINDOWS\\Nemuris\\20000803", box.Text());
  EXPECT_EQ(3, box.SelStart());
  EXPECT_EQ("LstBackUpFiles", form.FocusName());
  ASSERT_EQ(1u, p.shell.calls.size());
  EXPECT_EQ("バックアップ先フォルダ選択", p.shell.calls[0].arguments[0]);

  p.shell.browseAnswers = {"D:\\"};
  BrowseDestination(window);
  EXPECT_EQ("D:\\", box.Text());
  EXPECT_EQ(0, box.SelStart());
  EXPECT_EQ(3, box.SelLength());
  EXPECT_EQ("TxtBackUpDir", form.FocusName());

  p.shell.browseAnswers = {"D:\\バックアップ"};
  BrowseDestination(window);
  EXPECT_EQ(9, box.SelLength());  // characters, not bytes
}

TEST_F(MainWindowCommands, AboutBoxLinksAskThenOpen) {
  std::vector<std::pair<platform::Colour, platform::Colour>> colours;
  p.ui.onModal["FrmAbout"] = [&](testing::MemoryForm& about) {
    EXPECT_EQ("バージョン情報", about.Design().caption);
    EXPECT_EQ("その 2.44", about("LblVersion").Text());
    EXPECT_EQ(201, about.Get("LblHpa").Design().resource);
    EXPECT_EQ(201, about.Get("LblEmail").Design().resource);
    auto sample = [&] { colours.push_back({about("LblHpa").ForeColour(), about("LblEmail").ForeColour()}); };
    about.MouseMove("LblHpa");
    sample();
    about.MouseMove("LblEmail");
    sample();
    about.MouseMove("");
    sample();
    about.Click("LblHpa");    // answered No
    about.Click("LblHpa");    // answered Yes
    about.Click("LblEmail");  // answered Yes
    about.PressEsc();
    EXPECT_FALSE(about.IsOpen());
  };
  p.ui.Expect({"Pelorin Studio\r\nにジャンプしますか？", MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No,
                "Pelorin Studio", 0, nullptr});
  p.ui.Expect({"Pelorin Studio\r\nにジャンプしますか？", MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes,
                "Pelorin Studio", 0, nullptr});
  p.ui.Expect({"作者にメールを書きますか？", MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes, "メール", 0, nullptr});
  ShowAboutBox(window);

  const platform::Colour red = 0x000000FF, blue = 0x00FF0000;
  EXPECT_EQ((std::vector<std::pair<platform::Colour, platform::Colour>>{{red, blue}, {blue, red}, {blue, blue}}), colours);
  ASSERT_EQ(2u, p.shell.calls.size());
  EXPECT_EQ((std::vector<std::string>{"open", "http://www.pelorin.example/", "", "", "5"}), p.shell.calls[0].arguments);
  EXPECT_EQ((std::vector<std::string>{"open", "mailto:kumotobi@pelorin.example", "", "", "5"}), p.shell.calls[1].arguments);
}

}  // namespace
}  // namespace nemuris::app
