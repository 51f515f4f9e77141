// The size of the selection in the status bar, and the removal of selected entries that can no
// longer be opened, through selection changes of the in-memory list.
#include "list/selection_size.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tests/list/list_commands_fixture.h"

namespace nemuris {
namespace {

using platform::MessageIcon;
using testing::Box;
using testing::Strings;

const std::string kCrLf = "\r\n";

std::string Unusable(const std::string& entry) {
  return entry + kCrLf + "不正なファイル名です。リストから削除します。";
}

class SelectionSize : public ::testing::Test, protected testing::ListWindowFixture {};

TEST_F(SelectionSize, TheSizeIsRoundedToKilobytesHalfToEvenAndAtLeastOne) {
  struct Case {
    std::vector<size_t> sizes;
    const char* panel;
  } cases[] = {
      {{1536}, "約 2KB (1File)"},  // 1.5 goes to the even 2
      {{2560}, "約 2KB (1File)"},  // 2.5 goes to the even 2
      {{3584}, "約 4KB (1File)"},  // 3.5 goes to the even 4
      {{100}, "約 1KB (1File)"},   // 0 becomes 1
      {{0}, "約 1KB (1File)"},
      {{1000000, 1000000, 1000000}, "約 2,930KB (3Files)"},
      {{512, 512}, "約 1KB (2Files)"},
      {{1023, 1}, "約 1KB (2Files)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    Strings entries;
    std::vector<int> all;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      entries.push_back("C:\\DATA\\f" + std::to_string(i));
      p.fs.AddFile(entries.back(), std::string(c.sizes[i], 'x'));
      all.push_back(static_cast<int>(i));
    }
    SetEntries(entries);
    form.SelectEntries("LstBackUpFiles", all, 0);
    EXPECT_EQ(c.panel, SizePanel());
    EXPECT_FALSE(list.ListChanged);
  }
}

// File lengths as large as a disk holds, without holding the bytes.
class LargeFiles : public platform::FileSystem {
 public:
  explicit LargeFiles(platform::FileSystem& inner) : inner_(inner) {}
  std::map<std::string, int64_t> lengths;
  bool CanOpenForRead(const std::string& path) override { return lengths.count(path) != 0; }
  bool OpensAlone(const std::string& path) override { return inner_.OpensAlone(path); }
  std::optional<int64_t> FileLength(const std::string& path) override { return lengths.at(path); }
  bool CopyFileWithAttributes(const std::string& a, const std::string& b) override { return inner_.CopyFileWithAttributes(a, b); }
  bool DeleteFile(const std::string& path) override { return inner_.DeleteFile(path); }
  bool DeleteMatching(const std::string& pattern) override { return inner_.DeleteMatching(pattern); }
  platform::AttributeQuery GetAttributes(const std::string& path) override { return inner_.GetAttributes(path); }
  bool SetAttributes(const std::string& path, uint32_t a) override { return inner_.SetAttributes(path, a); }
  std::vector<platform::DirEntry> Find(const std::string& pattern, uint32_t include) override {
    return inner_.Find(pattern, include);
  }
  bool ReadInPieces(const std::string& path, const std::function<bool(const std::string&)>& take) override {
    return inner_.ReadInPieces(path, take);
  }
  std::optional<std::string> ReadWholeFile(const std::string& path) override { return inner_.ReadWholeFile(path); }
  bool WriteWholeFile(const std::string& path, const std::string& bytes) override {
    return inner_.WriteWholeFile(path, bytes);
  }
  bool CreateFolder(const std::string& path) override { return inner_.CreateFolder(path); }
  bool RemoveFolder(const std::string& path) override { return inner_.RemoveFolder(path); }

 private:
  platform::FileSystem& inner_;
};

TEST_F(SelectionSize, TheTotalIsKeptInSixtyFourBits) {
  LargeFiles fs(p.fs);
  fs.lengths = {{"D:\\a", 1LL << 31}, {"D:\\b", 1LL << 31}, {"D:\\c", (1LL << 30) + 512}};
  platform::Platform large{fs, p.system, p.registry, p.shell, p.archiver, p.codec, p.ui};
  gui::MainWindow w{large, form, state, list, bar};
  SetEntries({"D:\\a", "D:\\b", "D:\\c"});
  list.LstBackUpFiles.SetSelected(-1, true);
  list::ShowSelectionSize(w);
  EXPECT_EQ("約 5,242,880KB (3Files)", SizePanel()) << "5,242,880.5 goes to the even neighbour";
}

TEST_F(SelectionSize, NothingSelectedEmptiesThePanel) {
  p.fs.AddFile("C:\\DATA\\a", "a");
  SetEntries({"C:\\DATA\\a"});
  form("StatusBar").SetPanelText(1, "約 1KB (1File)");
  form.SelectEntries("LstBackUpFiles", {}, 0);
  EXPECT_EQ("", SizePanel());
}

TEST_F(SelectionSize, OneOfTwoSelectedEntriesUnusableIsRemovedAndTheOtherCounted) {
  p.fs.AddFile("C:\\DATA\\good", std::string(2048, 'g'));
  SetEntries({"C:\\DATA\\first", "C:\\DATA\\gone", "C:\\DATA\\good", "C:\\DATA\\last"});
  p.ui.Expect(Box(Unusable("C:\\DATA\\gone"), MessageIcon::Error));

  form.SelectEntries("LstBackUpFiles", {1, 2}, 2);

  EXPECT_EQ((Strings{"C:\\DATA\\first", "C:\\DATA\\good", "C:\\DATA\\last"}), Entries());
  EXPECT_EQ("約 2KB (1Files)", SizePanel());
  EXPECT_TRUE(list.ListChanged);
}

TEST_F(SelectionSize, NeighbouringUnusableEntriesAreEachRemovedWithTheirOwnMessage) {
  p.fs.AddFile("C:\\DATA\\good", std::string(1024, 'g'));
  SetEntries({"C:\\DATA\\bad1", "C:\\DATA\\bad2", "C:\\DATA\\good", "C:\\DATA\\bad3"});
  p.ui.Expect(Box(Unusable("C:\\DATA\\bad1"), MessageIcon::Error));
  p.ui.Expect(Box(Unusable("C:\\DATA\\bad2"), MessageIcon::Error));
  p.ui.Expect(Box(Unusable("C:\\DATA\\bad3"), MessageIcon::Error));

  form.SelectEntries("LstBackUpFiles", {0, 1, 2, 3}, 0);

  EXPECT_EQ(Strings{"C:\\DATA\\good"}, Entries());
  EXPECT_EQ("約 1KB (1Files)", SizePanel());
}

TEST_F(SelectionSize, WhenEverySelectedEntryIsUnusableThePanelIsEmptied) {
  SetEntries({"C:\\DATA\\bad1", "C:\\DATA\\bad2"});
  form("StatusBar").SetPanelText(1, "約 7KB (2Files)");
  p.ui.Expect(Box(Unusable("C:\\DATA\\bad1"), MessageIcon::Error));
  p.ui.Expect(Box(Unusable("C:\\DATA\\bad2"), MessageIcon::Error));

  form.SelectEntries("LstBackUpFiles", {0, 1}, 0);

  EXPECT_EQ(Strings{}, Entries());
  EXPECT_EQ("", SizePanel());
}

TEST_F(SelectionSize, OneSelectedUnusableEntryIsRemovedAndThePanelLeftAlone) {
  p.fs.AddFile("C:\\DATA\\good", "g");
  SetEntries({"C:\\DATA\\good", ""});
  form("StatusBar").SetPanelText(1, "約 1KB (1File)");
  p.ui.Expect(Box(Unusable(""), MessageIcon::Error));

  form.SelectEntries("LstBackUpFiles", {1}, 1);

  EXPECT_EQ(Strings{"C:\\DATA\\good"}, Entries());
  EXPECT_EQ("約 1KB (1File)", SizePanel());
  EXPECT_TRUE(list.ListChanged);
}

TEST_F(SelectionSize, WithOneEntrySelectedThatEntryIsExaminedWhereverTheFocusStands) {
  // A Ctrl+click that deselected "gone" leaves the focus rectangle on it.
  p.fs.AddFile("C:\\DATA\\good", std::string(3072, 'g'));
  SetEntries({"C:\\DATA\\good", "C:\\DATA\\gone"});

  form.SelectEntries("LstBackUpFiles", {0}, 1);

  EXPECT_EQ((Strings{"C:\\DATA\\good", "C:\\DATA\\gone"}), Entries()) << "an unselected entry is never removed";
  EXPECT_EQ("約 3KB (1File)", SizePanel());
  EXPECT_FALSE(list.ListChanged);
}

TEST_F(SelectionSize, AFolderOrALockedFileCountsAsUnusable) {
  p.fs.AddFile("C:\\DATA\\locked", "l");
  p.fs.File("C:\\DATA\\locked")->locked = true;
  SetEntries({"C:\\DATA", "C:\\DATA\\locked"});
  p.ui.Expect(Box(Unusable("C:\\DATA"), MessageIcon::Error));
  p.ui.Expect(Box(Unusable("C:\\DATA\\locked"), MessageIcon::Error));
  form.SelectEntries("LstBackUpFiles", {0, 1}, 0);
  EXPECT_EQ(Strings{}, Entries());
}

TEST_F(SelectionSize, ASelectionChangeDuringALongOperationTakesNothingOut) {
  SetEntries({"C:\\DATA\\gone1", "C:\\DATA\\gone2"});
  state.LongOperationRunning = true;
  form.SelectEntries("LstBackUpFiles", {0, 1}, 0);
  EXPECT_EQ((Strings{"C:\\DATA\\gone1", "C:\\DATA\\gone2"}), Entries());
  EXPECT_FALSE(list.ListChanged);
}

}  // namespace
}  // namespace nemuris
