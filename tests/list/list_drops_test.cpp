// Files dropped on the main window and on the list, through the in-memory window.
#include "list/list_drops.h"

#include <gtest/gtest.h>

#include "tests/list/list_commands_fixture.h"

namespace nemuris {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using testing::Box;
using testing::Chosen;
using testing::Strings;

const std::string kCrLf = "\r\n";
const char* const kLoadQuestion = "リストが変更されています。保存しますか。";
const std::string kListFileQuestion =
    "このファイルは ねむりすリストファイルと思われます。" + kCrLf + "リストファイルとして開きますか？";

class Drops : public ::testing::Test, protected testing::ListWindowFixture {
 protected:
  Drops() {
    p.fs.AddFile("C:\\DATA\\work.baklst", "C:\\W1\r\nC:\\W2\r\n");
    p.fs.AddFile("C:\\DATA\\notes.txt", "n");
    p.fs.AddFile("C:\\DATA\\other.doc", "o");
  }
  void TearDown() override { EXPECT_EQ(platform::Pointer::Default, p.ui.CurrentPointer()); }
  void Given(const Strings& entries, bool changed) {
    SetEntries(entries);
    list.ListChanged = changed;
    list.ListFilePath = "C:\\DATA\\before.baklst";
    list.LstBackUpFiles.SetHorizontalExtent(999);
  }
};

TEST_F(Drops, OnTheWindowOnlyASingleListFileCounts) {
  struct Case {
    const char* what;
    Strings dropped;
    bool takes;  // a drop of one item: pointer, yield and refit
    bool loads;
  } cases[] = {
      {"two files", {"C:\\DATA\\notes.txt", "C:\\DATA\\other.doc"}, false, false},
      {"two list files", {"C:\\DATA\\work.baklst", "C:\\DATA\\work.baklst"}, false, false},
      {"no file at all", {}, false, false},
      {"a file that is not a list file", {"C:\\DATA\\notes.txt"}, true, false},
      {"a list file in capitals", {"C:\\DATA\\WORK.BAKLST"}, true, false},
      {"a list file", {"C:\\DATA\\work.baklst"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Given({"C:\\MINE"}, false);
    const int yields = p.ui.yields;

    form.Drop("", c.dropped);

    EXPECT_EQ(c.loads ? (Strings{"C:\\W1", "C:\\W2"}) : Strings{"C:\\MINE"}, Entries());
    EXPECT_EQ(c.loads ? "C:\\DATA\\work.baklst" : "C:\\DATA\\before.baklst", list.ListFilePath);
    EXPECT_FALSE(list.ListChanged);
    EXPECT_EQ(c.takes ? 1 : 0, p.ui.yields - yields);
    EXPECT_EQ(c.takes ? FittedExtent() : 999, list.LstBackUpFiles.HorizontalExtent());
  }
}

TEST_F(Drops, AListFileDroppedOnTheWindowOffersToSaveAChangedListFirst) {
  Given({"C:\\MINE"}, true);
  p.ui.Expect(Box(kLoadQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes));
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\saved")};

  form.Drop("", {"C:\\DATA\\work.baklst"});

  EXPECT_EQ("C:\\MINE\r\n", p.fs.File("C:\\DATA\\saved.baklst")->bytes);
  EXPECT_EQ((Strings{"C:\\W1", "C:\\W2"}), Entries());
  EXPECT_FALSE(list.ListChanged);
}

TEST_F(Drops, AListFileDroppedOnTheListIsOpenedOrAddedAsTheUserSays) {
  // No: the list file itself becomes an entry.
  Given({"C:\\MINE"}, true);
  p.ui.Expect(Box(kListFileQuestion, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No));
  form.Drop("LstBackUpFiles", {"C:\\DATA\\work.baklst"});
  EXPECT_EQ((Strings{"C:\\MINE", "C:\\DATA\\work.baklst"}), Entries());
  EXPECT_TRUE(list.ListChanged);
  EXPECT_EQ(1, list.LstBackUpFiles.ListIndex());
  EXPECT_EQ("C:\\DATA\\before.baklst", list.ListFilePath);

  // Yes on a changed list: the save question, then the file replaces the list.
  Given({"C:\\MINE"}, true);
  p.ui.Expect(Box(kListFileQuestion, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes));
  p.ui.Expect(Box(kLoadQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::No));
  form.Drop("LstBackUpFiles", {"C:\\DATA\\work.baklst"});
  EXPECT_EQ((Strings{"C:\\W1", "C:\\W2"}), Entries());
  EXPECT_FALSE(list.ListChanged);
  EXPECT_EQ("C:\\DATA\\work.baklst", list.ListFilePath);
  EXPECT_EQ(FittedExtent(), list.LstBackUpFiles.HorizontalExtent());

  // Yes for a list file that cannot be read: the list on screen stays.
  p.fs.File("C:\\DATA\\work.baklst")->locked = true;
  Given({"C:\\MINE"}, false);
  p.ui.Expect(Box(kListFileQuestion, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes));
  p.ui.Expect(Box("リストファイルを読み込めませんでした。" + kCrLf + "C:\\DATA\\work.baklst" + kCrLf + kCrLf +
                      "ファイルを開けないか、読み取りに失敗しました。",
                  MessageIcon::Error));
  form.Drop("LstBackUpFiles", {"C:\\DATA\\work.baklst"});
  EXPECT_EQ(Strings{"C:\\MINE"}, Entries());
  EXPECT_EQ("C:\\DATA\\before.baklst", list.ListFilePath);
}

TEST_F(Drops, ItemsDroppedOnTheListBecomeEntriesInTheirOrder) {
  p.fs.AddFolder("C:\\DATA\\Sub");
  p.fs.AddFile("C:\\DATA\\Sub\\deep.txt", "d");
  p.fs.AddFolder("C:\\PACK");
  p.fs.AddFile("C:\\PACK\\a.txt", "a");
  p.fs.AddFile("C:\\PACK\\hidden.sys", "h", platform::kHidden | platform::kSystem | platform::kReadOnly);
  p.fs.AddFolder("C:\\PACK\\Inner");
  p.fs.AddFile("C:\\PACK\\Inner\\x.txt", "x");
  p.fs.AddFolder("C:\\EMPTY");
  p.fs.AddFile("C:\\root.ini", "r");
  struct Case {
    const char* what;
    Strings dropped;
    Strings added;
  } cases[] = {
      {"two files", {"C:\\DATA\\other.doc", "C:\\DATA\\notes.txt"}, {"C:\\DATA\\other.doc", "C:\\DATA\\notes.txt"}},
      {"a folder with a subfolder", {"C:\\PACK"}, {"C:\\PACK\\a.txt", "C:\\PACK\\hidden.sys"}},
      {"a list file among others", {"C:\\DATA\\work.baklst", "C:\\DATA\\notes.txt"},
       {"C:\\DATA\\work.baklst", "C:\\DATA\\notes.txt"}},
      {"a file, a folder, a file", {"C:\\root.ini", "C:\\PACK", "C:\\DATA\\notes.txt"},
       {"C:\\root.ini", "C:\\PACK\\a.txt", "C:\\PACK\\hidden.sys", "C:\\DATA\\notes.txt"}},
      {"an item that has gone", {"C:\\DATA\\gone.txt"}, {"C:\\DATA\\gone.txt"}},
      {"an empty folder", {"C:\\EMPTY"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Given({"C:\\MINE"}, false);
    list.LstBackUpFiles.SetSelected(0, true);

    form.Drop("LstBackUpFiles", c.dropped);

    Strings want = {"C:\\MINE"};
    want.insert(want.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(want, Entries());
    EXPECT_EQ(!c.added.empty(), list.ListChanged);
    EXPECT_EQ(list.Count() - 1, list.LstBackUpFiles.ListIndex());
    EXPECT_EQ(std::vector<int>{0}, SelectedEntries());
    EXPECT_EQ(FittedExtent(), list.LstBackUpFiles.HorizontalExtent());
  }
}

TEST_F(Drops, ADroppedDriveRootGivesItsFilesWithOneBackslash) {
  p.fs.AddFolder("D:\\");
  p.fs.AddDrive('D');
  p.fs.AddFile("D:\\boot.ini", "b");
  Given({}, false);
  form.Drop("LstBackUpFiles", {"D:\\"});
  EXPECT_EQ(Strings{"D:\\boot.ini"}, Entries());
}

TEST_F(Drops, ADropThatWouldPassTheEntryLimitAddsNothing) {
  p.fs.AddFolder("C:\\PACK");
  p.fs.AddFile("C:\\PACK\\a", "a");
  p.fs.AddFile("C:\\PACK\\b", "b");
  for (int i = 0; i < list::kMaxEntries - 2; ++i) list.LstBackUpFiles.AddItem("C:\\F");
  p.ui.Expect(Box("リストに登録できるファイルは 32,767 個までです。" + kCrLf + "選択された 3 個のファイルは追加されませんでした。",
                  MessageIcon::Error));
  form.Drop("LstBackUpFiles", {"C:\\PACK", "C:\\DATA\\notes.txt"});
  EXPECT_EQ(list::kMaxEntries - 2, list.Count());
  EXPECT_FALSE(list.ListChanged);
}

}  // namespace
}  // namespace nemuris
