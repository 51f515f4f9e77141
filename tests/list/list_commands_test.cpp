// The list editing commands through the in-memory window: the shared file dialog and its
// presets, Add, Delete, Clear, System files, Select all, Open, Save, the popup, and the
// refusal of list changes while a long operation runs.
#include "list/list_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/list/list_commands_fixture.h"

namespace nemuris {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::Pointer;
using Outcome = platform::FileDialogResult::Outcome;
using testing::Box;
using testing::Cancelled;
using testing::Chosen;
using testing::Strings;

const std::string kCrLf = "\r\n";
const char* const kClearQuestion = "リストは変更されています。保存しますか？";
const char* const kLoadQuestion = "リストが変更されています。保存しますか。";
const char* const kListFilter = "バックアップリストファイル(*.baklst)|*.baklst";

// A multiple-selection result: the parts joined by NUL characters.
std::string Nul(std::initializer_list<const char*> parts) {
  std::string s;
  bool first = true;
  for (const char* part : parts) {
    if (!first) s += '\0';
    s += part;
    first = false;
  }
  return s;
}

class ListCommands : public ::testing::Test, protected testing::ListWindowFixture {
 protected:
  void TearDown() override {
    // Whatever path a command took, the pointer is back to the arrow.
    EXPECT_EQ(Pointer::Default, p.ui.CurrentPointer());
    EXPECT_TRUE(p.ui.fileDialogAnswers.empty()) << "a scripted dialog was never shown";
  }
  void ExpectClearQuestion(MessageAnswer answer) {
    p.ui.Expect(Box(kClearQuestion, MessageIcon::Warning, MessageButtons::YesNoCancel, answer));
  }
  void ExpectLoadQuestion(MessageAnswer answer) {
    p.ui.Expect(Box(kLoadQuestion, MessageIcon::Warning, MessageButtons::YesNo, answer));
  }
  void ExpectError(const std::string& text) { p.ui.Expect(Box(text, MessageIcon::Error)); }
  const platform::FileDialogRequest& Dialog(size_t i) {
    EXPECT_LT(i, p.ui.fileDialogRequests.size());
    return p.ui.fileDialogRequests.at(i);
  }
};

// ---- Add files -------------------------------------------------------------------------------

TEST_F(ListCommands, AddAppendsWhatTheDialogReturnsAndMovesOnlyTheFocusToTheEnd) {
  struct Case {
    const char* what;
    std::string result;
    Strings added;
  } cases[] = {
      {"three files in a folder", Nul({"C:\\DATA", "b.txt", "a.txt", "長い名前.doc"}),
       {"C:\\DATA\\b.txt", "C:\\DATA\\a.txt", "C:\\DATA\\長い名前.doc"}},
      {"three files in the root", Nul({"C:\\", "x.sys", "y.ini", "z.bat"}), {"C:\\x.sys", "C:\\y.ini", "C:\\z.bat"}},
      {"one file", "C:\\DATA\\only one.txt", {"C:\\DATA\\only one.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries({"C:\\KEEP"});
    list.LstBackUpFiles.SetSelected(0, true);
    list.LstBackUpFiles.SetListIndex(0);
    list.ListChanged = false;
    p.ui.fileDialogRequests.clear();
    const int yieldsBefore = p.ui.yields;
    p.ui.fileDialogAnswers.push_back(Chosen(c.result));

    form.ChooseMenu("MnuAddFilesP");

    Strings want = {"C:\\KEEP"};
    want.insert(want.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(want, Entries());
    EXPECT_TRUE(list.ListChanged);
    EXPECT_EQ(list.Count() - 1, list.LstBackUpFiles.ListIndex());
    EXPECT_EQ(std::vector<int>{0}, SelectedEntries()) << "the selection stays the user's";
    EXPECT_EQ(FittedExtent(), list.LstBackUpFiles.HorizontalExtent());
    EXPECT_EQ(1, p.ui.yields - yieldsBefore);
    const platform::FileDialogRequest& d = Dialog(0);
    EXPECT_FALSE(d.save);
    EXPECT_EQ("バックアップファイルの追加", d.title);
    EXPECT_EQ("すべてのファイル(*.*)|*.*", d.filter);
    EXPECT_EQ("", d.fileName);
    EXPECT_EQ(0x281204u, d.flags);
    EXPECT_EQ(8192, d.maxFileSize);
  }
}

TEST_F(ListCommands, DialogFailuresAddNothingAndStillRefitTheList) {
  struct Case {
    const char* what;
    Outcome outcome;
    uint32_t errorCode;
    std::string message;  // empty: none
  } cases[] = {
      {"cancel", Outcome::Cancelled, 0, ""},
      {"too many files", Outcome::BufferTooSmall, 0x3003, "選択ファイルが多すぎます"},
      {"dialog failure", Outcome::Failed, 0xFFFF, "Error Number : -32768" + kCrLf + "予期せぬエラーが発生しました。"},
      {"initialisation", Outcome::Failed, 2, "Error Number : 32765" + kCrLf + "予期せぬエラーが発生しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries({"C:\\DATA\\a.txt"});
    list.ListChanged = false;
    list.LstBackUpFiles.SetHorizontalExtent(999);
    platform::FileDialogResult r;
    r.outcome = c.outcome;
    r.errorCode = c.errorCode;
    r.fileName = Nul({"C:\\DATA", "x", "y"});  // must be ignored
    p.ui.fileDialogAnswers.push_back(r);
    if (!c.message.empty()) ExpectError(c.message);

    list::AddFilesCommand(window);

    EXPECT_TRUE(p.ui.AllMessagesShown());
    EXPECT_EQ(Strings{"C:\\DATA\\a.txt"}, Entries());
    EXPECT_FALSE(list.ListChanged);
    EXPECT_EQ(FittedExtent(), list.LstBackUpFiles.HorizontalExtent());
  }
}

TEST_F(ListCommands, AddThatWouldPassTheEntryLimitAddsNothing) {
  for (int i = 0; i < list::kMaxEntries - 1; ++i) list.LstBackUpFiles.AddItem("C:\\F");
  p.ui.fileDialogAnswers.push_back(Chosen(Nul({"C:\\DATA", "a", "b"})));
  ExpectError("リストに登録できるファイルは 32,767 個までです。" + kCrLf + "選択された 2 個のファイルは追加されませんでした。");

  list::AddFilesCommand(window);

  EXPECT_EQ(list::kMaxEntries - 1, list.Count());
  EXPECT_FALSE(list.ListChanged);

  p.ui.fileDialogAnswers.push_back(Chosen("C:\\DATA\\last"));
  list::AddFilesCommand(window);
  EXPECT_EQ(list::kMaxEntries, list.Count()) << "one more still fits";
  EXPECT_EQ("C:\\DATA\\last", list.Entry(list::kMaxEntries - 1));
}

// ---- The shared dialog -----------------------------------------------------------------------

TEST_F(ListCommands, TheAddDialogOpensWhereTheLastOpenOrSaveDialogStarted) {
  p.ui.fileDialogAnswers = {Cancelled(), Cancelled(), Cancelled(), Cancelled()};
  list::AddFilesCommand(window);
  list.ListFilePath = "C:\\DATA\\work.baklst";
  list::OpenListCommand(window);
  list::AddFilesCommand(window);
  SetEntries({"C:\\X"});
  list.ListFilePath.clear();
  list::SaveListCommand(window);

  EXPECT_EQ("", Dialog(0).initialFolder) << "nothing set yet: the system's own folder";
  EXPECT_EQ("C:\\DATA\\", Dialog(2).initialFolder);
  EXPECT_EQ(kAppFolder, Dialog(3).initialFolder);
  EXPECT_EQ(8192, Dialog(3).maxFileSize) << "a setting no command gives keeps its last value";
}

TEST_F(ListCommands, OpenAndSaveDialogPresets) {
  struct Case {
    const char* listFilePath;
    const char* openName;
    const char* saveName;
    const char* folder;
  } cases[] = {
      {"", "", "Default.baklst", kAppFolder},
      {"C:\\DATA\\work.baklst", "work.baklst", "work.baklst", "C:\\DATA\\"},
      {"D:\\リスト\\家計.baklst", "家計.baklst", "家計.baklst", "D:\\リスト\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listFilePath);
    SetEntries({"C:\\X"});
    list.ListFilePath = c.listFilePath;
    p.ui.fileDialogRequests.clear();
    p.ui.fileDialogAnswers = {Cancelled(), Cancelled()};
    list::OpenListCommand(window);
    list::SaveListCommand(window);

    const platform::FileDialogRequest& open = Dialog(0);
    EXPECT_FALSE(open.save);
    EXPECT_EQ("リストファイルを開く", open.title);
    EXPECT_EQ(kListFilter, open.filter);
    EXPECT_EQ(0x281004u, open.flags);
    EXPECT_EQ(c.openName, open.fileName);
    EXPECT_EQ(c.folder, open.initialFolder);
    const platform::FileDialogRequest& save = Dialog(1);
    EXPECT_TRUE(save.save);
    EXPECT_EQ("リストファイルの保存", save.title);
    EXPECT_EQ(kListFilter, save.filter);
    EXPECT_EQ(0x201006u, save.flags);
    EXPECT_EQ(c.saveName, save.fileName);
    EXPECT_EQ(c.folder, save.initialFolder);
    EXPECT_EQ(c.listFilePath, list.ListFilePath);
    EXPECT_EQ(Strings{"C:\\X"}, Entries());
  }
}

// ---- Delete ----------------------------------------------------------------------------------

TEST_F(ListCommands, DeleteRemovesTheSelectedEntriesOrBeeps) {
  struct Case {
    const char* what;
    Strings entries;
    std::vector<int> selected;
    Strings after;
    bool beeps;
  } cases[] = {
      {"nothing selected", {"C:\\A", "C:\\B"}, {}, {"C:\\A", "C:\\B"}, true},
      {"empty list", {}, {}, {}, true},
      {"the middle two of four", {"C:\\A", "C:\\B", "C:\\C", "C:\\D"}, {1, 2}, {"C:\\A", "C:\\D"}, false},
      {"adjacent at both ends", {"C:\\A", "C:\\B", "C:\\C", "C:\\D"}, {0, 1, 3}, {"C:\\C"}, false},
      {"everything", {"C:\\A", "C:\\B"}, {0, 1}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries(c.entries);
    for (int i : c.selected) list.LstBackUpFiles.SetSelected(i, true);
    list.ListChanged = false;
    form("StatusBar").SetPanelText(1, "約 9KB (2Files)");
    list.LstBackUpFiles.SetHorizontalExtent(999);
    const int beeps = p.ui.beeps;

    form.ChooseMenu("MnuDeleteFilesP");

    EXPECT_EQ(c.after, Entries());
    EXPECT_EQ(c.beeps ? 1 : 0, p.ui.beeps - beeps);
    EXPECT_EQ(!c.beeps, list.ListChanged);
    EXPECT_EQ("", SizePanel()) << "the size display runs and finds nothing selected";
    EXPECT_EQ(FittedExtent(), list.LstBackUpFiles.HorizontalExtent());
  }
}

// ---- Bulk changes ----------------------------------------------------------------------------

// A shown list box that repaints after each of thousands of changes freezes the window; every
// command that changes many entries holds the repainting and lets the box repaint once, also
// when it ends without changing anything.
TEST_F(ListCommands, BulkChangesRepaintTheListOnceHoweverTheyEnd) {
  constexpr int kMany = 3000;
  auto many = [](const std::string& prefix, int n) {
    Strings out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
  };
  std::string listFile, addSelection = "C:\\DATA";
  for (const auto& e : many("C:\\L\\", kMany)) listFile += e + kCrLf;
  for (const auto& e : many("f", kMany)) addSelection += std::string(1, '\0') + e;
  p.fs.AddFile("C:\\DATA\\big.baklst", listFile);
  p.fs.AddFile("C:\\DATA\\locked.baklst", listFile);
  p.fs.File("C:\\DATA\\locked.baklst")->locked = true;
  p.fs.AddFolder("C:\\DROP");
  for (int i = 0; i < 500; ++i) p.fs.AddFile("C:\\DROP\\d" + std::to_string(i), "x");

  struct Case {
    const char* what;
    std::function<void()> given;  // the list before, when not the two entries A and B
    std::function<void()> act;
    int countAfter;
    int repaints;
  } cases[] = {
      {"Open", nullptr, [&] {
         p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\big.baklst")};
         list::OpenListCommand(window);
       }, kMany, 1},
      {"Open of an unreadable file", nullptr, [&] {
         p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\locked.baklst")};
         ExpectError("リストファイルを読み込めませんでした。" + kCrLf + "C:\\DATA\\locked.baklst" + kCrLf + kCrLf +
                     "ファイルを開けないか、読み取りに失敗しました。");
         list::OpenListCommand(window);
       }, 2, 0},
      {"Add", nullptr, [&] {
         p.ui.fileDialogAnswers = {Chosen(addSelection)};
         list::AddFilesCommand(window);
       }, 2 + kMany, 1},
      {"Add past the entry limit", [&] { SetEntries(many("C:\\E\\", list::kMaxEntries - 1)); }, [&] {
         p.ui.fileDialogAnswers = {Chosen(addSelection)};
         ExpectError("リストに登録できるファイルは 32,767 個までです。" + kCrLf +
                     "選択された 3,000 個のファイルは追加されませんでした。");
         list::AddFilesCommand(window);
       }, list::kMaxEntries - 1, 0},
      {"Delete", [&] {
         SetEntries(many("C:\\E\\", kMany));
         for (int i = 0; i < kMany; i += 2) list.LstBackUpFiles.SetSelected(i, true);
       }, [&] { list::DeleteFilesCommand(window); }, kMany / 2, 1},
      {"Clear", nullptr, [&] { list::ClearListCommand(window); }, 0, 1},
      {"System files", nullptr, [&] { list::SystemFilesCommand(window); }, 6, 1},
      {"a folder dropped on the list", nullptr, [&] { form.Drop("LstBackUpFiles", {"C:\\DROP"}); }, 2 + 500, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries({"C:\\A", "C:\\B"});
    if (c.given) c.given();
    list.ListChanged = false;
    testing::MemoryControl& box = form.Get("LstBackUpFiles");
    const int repaints = box.ListRepaints();
    c.act();
    EXPECT_EQ(c.countAfter, list.Count());
    EXPECT_EQ(c.repaints, box.ListRepaints() - repaints);
    EXPECT_FALSE(box.UpdateHeld()) << "the list is left repainting";
    EXPECT_TRUE(p.ui.AllMessagesShown());
  }
}

// ---- Clear and System files ------------------------------------------------------------------

TEST_F(ListCommands, ClearOnAChangedListAnsweredYesClearsEvenWhenTheSaveIsCancelled) {
  SetEntries({"C:\\A", "C:\\B"});
  list.ListChanged = true;
  list.ListFilePath = "C:\\DATA\\old.baklst";
  ExpectClearQuestion(MessageAnswer::Yes);
  p.ui.fileDialogAnswers.push_back(Cancelled());

  form.ChooseMenu("MnuListClearP");

  EXPECT_EQ(Strings{}, Entries());
  EXPECT_FALSE(list.ListChanged);
  EXPECT_EQ("C:\\DATA\\old.baklst", list.ListFilePath);
  EXPECT_EQ(5, list.LstBackUpFiles.HorizontalExtent());
  EXPECT_EQ("リストファイルの保存", Dialog(0).title);
}

TEST_F(ListCommands, ClearSavesOnYesAndAsksOnlyAboutAChangedList) {
  SetEntries({"C:\\A", "C:\\B"});
  list.ListChanged = true;
  ExpectClearQuestion(MessageAnswer::Yes);
  p.ui.fileDialogAnswers.push_back(Chosen("C:\\DATA\\kept"));
  list::ClearListCommand(window);
  EXPECT_EQ("C:\\A\r\nC:\\B\r\n", FileBytes("C:\\DATA\\kept.baklst"));
  EXPECT_EQ(Strings{}, Entries());

  SetEntries({"C:\\A"});
  list.ListChanged = true;
  ExpectClearQuestion(MessageAnswer::No);
  list::ClearListCommand(window);
  EXPECT_EQ(Strings{}, Entries());

  SetEntries({"C:\\A"});
  list.ListChanged = false;
  list::ClearListCommand(window);  // no question
  EXPECT_EQ(Strings{}, Entries());

  const int beeps = p.ui.beeps;
  list::ClearListCommand(window);
  EXPECT_EQ(1, p.ui.beeps - beeps) << "an empty list beeps";
}

TEST_F(ListCommands, ClearAndSystemFilesAnsweredCancelKeepTheListAndFocusTheDestination) {
  using Command = void (*)(gui::MainWindow&);
  const struct {
    const char* what;
    Command command;
  } cases[] = {{"Clear", list::ClearListCommand}, {"System files", list::SystemFilesCommand}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries({"C:\\A", "C:\\B"});
    list.ListChanged = true;
    list.LstBackUpFiles.SetHorizontalExtent(321);
    platform::Control& dir = form("TxtBackUpDir");
    dir.SetText("D:\\バックアップ\\20000803");
    dir.SetSelStart(3);
    form("LstBackUpFiles").SetFocus();
    ExpectClearQuestion(MessageAnswer::Cancel);

    c.command(window);

    EXPECT_EQ((Strings{"C:\\A", "C:\\B"}), Entries());
    EXPECT_TRUE(list.ListChanged);
    EXPECT_EQ(321, list.LstBackUpFiles.HorizontalExtent());
    EXPECT_TRUE(dir.HasFocus());
    EXPECT_EQ(0, dir.SelStart());
    EXPECT_EQ(18, dir.SelLength()) << "every character of the text, not its bytes";
  }
}

TEST_F(ListCommands, SystemFilesReplacesTheListByThePresetAndMarksItChanged) {
  const Strings preset = {"C:\\Autoexec.bat",       "C:\\Config.sys",        "C:\\WINDOWS\\Win.ini",
                          "C:\\WINDOWS\\System.ini", "C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\User.dat"};
  struct Case {
    const char* what;
    Strings entries;
    bool changed;
    bool asks;
  } cases[] = {
      {"unchanged list: no question", {"C:\\A"}, false, false},
      {"empty changed list: no question, no beep", {}, true, false},
      {"changed list answered No", {"C:\\A"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries(c.entries);
    list.ListChanged = c.changed;
    list.ListFilePath = "C:\\DATA\\mine.baklst";
    list.LstBackUpFiles.SetHorizontalExtent(77);
    if (c.asks) ExpectClearQuestion(MessageAnswer::No);
    const int beeps = p.ui.beeps;

    list::SystemFilesCommand(window);

    EXPECT_TRUE(p.ui.AllMessagesShown());
    EXPECT_EQ(preset, Entries());
    EXPECT_TRUE(list.ListChanged);
    EXPECT_EQ("C:\\DATA\\mine.baklst", list.ListFilePath);
    EXPECT_EQ(77, list.LstBackUpFiles.HorizontalExtent()) << "the extent is not refitted";
    EXPECT_EQ(beeps, p.ui.beeps);
  }
}

// ---- Select all ------------------------------------------------------------------------------

TEST_F(ListCommands, SelectAllTwiceSelectsThenDeselectsEverything) {
  p.fs.AddFile("C:\\DATA\\a", std::string(1024, 'a'));
  p.fs.AddFile("C:\\DATA\\b", std::string(2048, 'b'));
  SetEntries({"C:\\DATA\\a", "C:\\DATA\\b"});
  list.LstBackUpFiles.SetSelected(1, true);

  form.ChooseMenu("MnuAllSelP");
  EXPECT_EQ((std::vector<int>{0, 1}), SelectedEntries());
  EXPECT_EQ("約 3KB (2Files)", SizePanel());

  form.ChooseMenu("MnuAllSelP");
  EXPECT_EQ(std::vector<int>{}, SelectedEntries());
  EXPECT_EQ("", SizePanel());
  EXPECT_FALSE(list.ListChanged);

  SetEntries({});
  form("StatusBar").SetPanelText(1, "約 3KB (2Files)");
  list::SelectAllCommand(window);
  EXPECT_EQ("", SizePanel());
  EXPECT_EQ(0, p.ui.beeps);
}

// ---- Open ------------------------------------------------------------------------------------

TEST_F(ListCommands, OpenOnAChangedListSavedUnderAnotherNameStillLoadsTheChosenFile) {
  p.fs.AddFile("C:\\DATA\\work.baklst", "C:\\W1\r\nC:\\W2\r\n");
  SetEntries({"C:\\OLD"});
  list.ListChanged = true;
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\work.baklst"), Chosen("C:\\DATA\\other")};
  ExpectLoadQuestion(MessageAnswer::Yes);

  list::OpenListCommand(window);

  EXPECT_EQ("リストファイルを開く", Dialog(0).title) << "the question comes after the file was chosen";
  EXPECT_EQ("リストファイルの保存", Dialog(1).title);
  EXPECT_EQ("C:\\OLD\r\n", FileBytes("C:\\DATA\\other.baklst"));
  EXPECT_EQ((Strings{"C:\\W1", "C:\\W2"}), Entries());
  EXPECT_EQ("C:\\DATA\\work.baklst", list.ListFilePath);
  EXPECT_FALSE(list.ListChanged);
  EXPECT_EQ(FittedExtent(), list.LstBackUpFiles.HorizontalExtent());
}

TEST_F(ListCommands, OpenAsksNothingAboutAnUnchangedListAndLoadsOnNo) {
  p.fs.AddFile("C:\\DATA\\work.baklst", "C:\\W1\r\n");
  SetEntries({"C:\\OLD"});
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\work.baklst")};
  list::OpenListCommand(window);
  EXPECT_EQ(Strings{"C:\\W1"}, Entries());

  list.ListChanged = true;
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\work.baklst")};
  ExpectLoadQuestion(MessageAnswer::No);
  list::OpenListCommand(window);
  EXPECT_EQ(Strings{"C:\\W1"}, Entries());
  EXPECT_FALSE(list.ListChanged);
}

TEST_F(ListCommands, OpenOfAnUnreadableFileKeepsTheListOnScreen) {
  p.fs.AddFile("C:\\DATA\\locked.baklst", "C:\\W1\r\n");
  p.fs.File("C:\\DATA\\locked.baklst")->locked = true;
  SetEntries({"C:\\MINE"});
  list.ListChanged = true;
  list.ListFilePath = "C:\\DATA\\before.baklst";
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\locked.baklst")};
  ExpectLoadQuestion(MessageAnswer::No);
  ExpectError("リストファイルを読み込めませんでした。" + kCrLf + "C:\\DATA\\locked.baklst" + kCrLf + kCrLf +
              "ファイルを開けないか、読み取りに失敗しました。");

  list::OpenListCommand(window);

  EXPECT_EQ(Strings{"C:\\MINE"}, Entries());
  EXPECT_TRUE(list.ListChanged);
  EXPECT_EQ("C:\\DATA\\before.baklst", list.ListFilePath);
}

TEST_F(ListCommands, OpenDialogFailuresShowTheirNumberAndLoadNothing) {
  SetEntries({"C:\\MINE"});
  list.ListChanged = true;
  list.LstBackUpFiles.SetHorizontalExtent(999);
  platform::FileDialogResult tooLong;
  tooLong.outcome = Outcome::BufferTooSmall;
  p.ui.fileDialogAnswers = {tooLong, Cancelled()};
  ExpectError("Error Number : 20476" + kCrLf + "予期せぬエラーが発生しました。");

  list::OpenListCommand(window);
  list::OpenListCommand(window);

  EXPECT_EQ(Strings{"C:\\MINE"}, Entries());
  EXPECT_TRUE(list.ListChanged);
  EXPECT_EQ(FittedExtent(), list.LstBackUpFiles.HorizontalExtent());
}

// ---- Save ------------------------------------------------------------------------------------

TEST_F(ListCommands, SaveAppendsTheExtensionUnlessTheNameEndsInItExactly) {
  struct Case {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"C:\\DATA\\backup", "C:\\DATA\\backup.baklst"},
      {"C:\\DATA\\backup.baklst", "C:\\DATA\\backup.baklst"},
      {"C:\\DATA\\list.BAKLST", "C:\\DATA\\list.BAKLST.baklst"},
      {"C:\\DATA\\新しい.baklst", "C:\\DATA\\新しい.baklst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    SetEntries({"C:\\A.txt", "C:\\日本語.txt"});
    list.ListChanged = true;
    list.ListFilePath = "C:\\DATA\\loaded.baklst";
    p.ui.fileDialogAnswers.push_back(Chosen(c.chosen));

    list::SaveListCommand(window);

    EXPECT_EQ("C:\\A.txt\r\n" + *p.codec.ToSystem("C:\\日本語.txt") + "\r\n", FileBytes(c.written));
    EXPECT_FALSE(list.ListChanged);
    EXPECT_EQ("C:\\DATA\\loaded.baklst", list.ListFilePath);
    EXPECT_TRUE(p.fs.DeleteFile(c.written));
  }
}

TEST_F(ListCommands, SaveAsksBeforeReplacingAFileItsAppendedExtensionNames) {
  p.fs.AddFile("C:\\DATA\\backup.baklst", "C:\\PRECIOUS\r\n");
  SetEntries({"C:\\NEW"});
  list.ListChanged = true;
  const std::string question = "C:\\DATA\\backup.baklst は既に存在します。" + kCrLf + "上書きしますか？";

  // No: the dialog comes again on the name chosen; cancelling it writes nothing.
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\backup"), Cancelled()};
  p.ui.Expect(Box(question, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::No, 1));
  list::SaveListCommand(window);
  EXPECT_EQ("C:\\PRECIOUS\r\n", FileBytes("C:\\DATA\\backup.baklst"));
  EXPECT_TRUE(list.ListChanged);
  EXPECT_EQ("backup", Dialog(1).fileName);
  EXPECT_EQ("C:\\DATA\\", Dialog(1).initialFolder);

  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\backup")};
  p.ui.Expect(Box(question, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes, 1));
  list::SaveListCommand(window);
  EXPECT_EQ("C:\\NEW\r\n", FileBytes("C:\\DATA\\backup.baklst"));
  EXPECT_FALSE(list.ListChanged);

  // A name chosen with its extension was asked about by the dialog itself.
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\backup.baklst")};
  list.LstBackUpFiles.AddItem("C:\\NEWER");
  list::SaveListCommand(window);
  EXPECT_EQ("C:\\NEW\r\nC:\\NEWER\r\n", FileBytes("C:\\DATA\\backup.baklst"));
}

TEST_F(ListCommands, SaveRefusesAnEmptyListAndKeepsTheChangeFlagWhenNothingWasWritten) {
  ExpectError("リストにファイルが登録されていません。");
  list::SaveListCommand(window);  // no dialog
  EXPECT_TRUE(p.ui.fileDialogRequests.empty());

  SetEntries({"C:\\A"});
  list.ListChanged = true;
  p.ui.fileDialogAnswers = {Cancelled()};
  list::SaveListCommand(window);
  EXPECT_TRUE(list.ListChanged);

  platform::FileDialogResult failed;
  failed.outcome = Outcome::Failed;
  failed.errorCode = 0x3002;
  p.ui.fileDialogAnswers = {failed};
  ExpectError("Error Number : 20477" + kCrLf + "予期せぬエラーが発生しました。");
  list::SaveListCommand(window);
  EXPECT_TRUE(list.ListChanged);

  p.fs.AddFile("C:\\DATA\\old.baklst", "C:\\OLD\r\n");
  p.faults.FailAt("fs.WriteWholeFile");
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\old.baklst")};
  ExpectError("リストファイルを保存できませんでした。" + kCrLf + "C:\\DATA\\old.baklst" + kCrLf + kCrLf +
              "ファイルを作成または書き込みできませんでした。" + kCrLf + "既存のファイルは変更されていません。");
  list::SaveListCommand(window);
  EXPECT_TRUE(list.ListChanged);
  EXPECT_EQ("C:\\OLD\r\n", FileBytes("C:\\DATA\\old.baklst"));
}

TEST_F(ListCommands, TheFirstSaveOfANewListWritesDefaultInTheProgramFolder) {
  SetEntries({"C:\\A"});
  list.ListChanged = true;
  p.ui.fileDialogAnswers = {Chosen(std::string(kAppFolder) + "\\Default.baklst")};
  list::SaveListCommand(window);
  EXPECT_EQ("C:\\A\r\n", FileBytes(std::string(kAppFolder) + "\\Default.baklst"));
  EXPECT_FALSE(list.ListChanged);
  EXPECT_EQ("", list.ListFilePath);
}

// ---- Popup -----------------------------------------------------------------------------------

TEST_F(ListCommands, PopupShowsTheItemsTheListCanUse) {
  struct Case {
    const char* what;
    Strings entries;
    std::vector<int> selected;
    bool clearAndAll, remove;
  } cases[] = {
      {"empty list", {}, {}, false, false},
      {"no selection", {"C:\\A", "C:\\B"}, {}, true, false},
      {"one selected", {"C:\\A", "C:\\B"}, {1}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries(c.entries);
    for (int i : c.selected) list.LstBackUpFiles.SetSelected(i, true);
    form("TxtBackUpDir").SetFocus();
    const size_t popups = form.Popups().size();

    form.MouseDown("LstBackUpFiles", platform::MouseButton::Right);

    EXPECT_TRUE(form.MenuVisible("MnuAddFilesP"));
    EXPECT_EQ(c.remove, form.MenuVisible("MnuDeleteFilesP"));
    EXPECT_EQ(c.clearAndAll, form.MenuVisible("MnuLine7"));
    EXPECT_EQ(c.clearAndAll, form.MenuVisible("MnuListClearP"));
    EXPECT_EQ(c.clearAndAll, form.MenuVisible("MnuAllSelP"));
    ASSERT_EQ(popups + 1, form.Popups().size());
    EXPECT_EQ("MnuPopUpMenu", form.Popups().back());
    EXPECT_TRUE(form("LstBackUpFiles").HasFocus());
  }
}

// ---- While a long operation runs --------------------------------------------------------------

TEST_F(ListCommands, ListCommandsOnlyBeepWhileALongOperationRuns) {
  using Command = void (*)(gui::MainWindow&);
  const struct {
    const char* what;
    Command command;
  } commands[] = {
      {"Add", list::AddFilesCommand},           {"Delete", list::DeleteFilesCommand},
      {"Clear", list::ClearListCommand},        {"System files", list::SystemFilesCommand},
      {"Select all", list::SelectAllCommand},   {"Open", list::OpenListCommand},
      // The list box does not yet show what a check keeps, so what Save would write is stale.
      {"Save", [](gui::MainWindow& w) { EXPECT_EQ(list::SaveOutcome::Failed, list::SaveListCommand(w)); }},
  };
  p.fs.AddFile("C:\\DATA\\drop.baklst", "C:\\D\r\n");
  for (bool backup : {false, true}) {
    state.LongOperationRunning = !backup;
    state.BackupRunning = backup;
    for (const auto& c : commands) {
      SCOPED_TRACE(c.what);
      SetEntries({"C:\\A", "C:\\B"});
      list.LstBackUpFiles.SetSelected(0, true);
      list.ListChanged = true;
      const int beeps = p.ui.beeps;
      c.command(window);  // an unexpected dialog or box fails the test
      EXPECT_EQ(1, p.ui.beeps - beeps);
      EXPECT_EQ((Strings{"C:\\A", "C:\\B"}), Entries());
      EXPECT_EQ(std::vector<int>{0}, SelectedEntries());
    }
    for (const char* target : {"", "LstBackUpFiles"}) {
      SCOPED_TRACE(std::string("drop on ") + target);
      const int beeps = p.ui.beeps;
      form.Drop(target, {"C:\\DATA\\drop.baklst"});
      EXPECT_EQ(1, p.ui.beeps - beeps);
      EXPECT_EQ((Strings{"C:\\A", "C:\\B"}), Entries());
    }
  }
  EXPECT_TRUE(list.ListChanged) << "nothing was saved";
  // Once the operation has ended, Save works again.
  state.LongOperationRunning = state.BackupRunning = false;
  p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\after")};
  EXPECT_EQ(list::SaveOutcome::Saved, list::SaveListCommand(window));
  EXPECT_EQ("C:\\A\r\nC:\\B\r\n", FileBytes("C:\\DATA\\after.baklst"));
}

}  // namespace
}  // namespace nemuris
