// The list-file reader and writer, the scroll extent, the preset, the long-name expansion and
// the list chosen at start-up, on the in-memory platform.
#include <gtest/gtest.h>

#include "app/frm_main_form.h"
#include "core/text.h"
#include "list/list_files.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using Entries = std::vector<std::string>;

const std::string kCrLf = "\r\n";

class ListFiles : public ::testing::Test {
 protected:
  ListFiles()
      : form(p.ui.CreateForm(app::FrmMainSpec(), {})),
        list((*form)("LstBackUpFiles")),
        context{p.platform, *form, state, list} {
    state.AppFolder = "C:\\Program Files\\Nemuris";
    state.WinFolder = "C:\\WINDOWS";
    state.SysDrive = "C:";
    p.fs.AddFolder("C:\\Lists");
  }

  Entries Shown() const {
    Entries out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Entry(i));
    return out;
  }
  void Fill(const Entries& entries) {
    for (const auto& e : entries) list.LstBackUpFiles.AddItem(e);
  }
  void ExpectError(const std::string& text) {
    p.ui.Expect({text, MessageIcon::Error, MessageButtons::Ok, platform::MessageAnswer::Ok, "", 0, nullptr});
  }
  static std::string ReadError(const std::string& path, const std::string& reason) {
    return "リストファイルを読み込めませんでした。" + kCrLf + path + kCrLf + kCrLf + reason;
  }
  static std::string WriteError(const std::string& path, const std::string& reason) {
    return "リストファイルを保存できませんでした。" + kCrLf + path + kCrLf + kCrLf + reason;
  }

  testing::MemoryPlatform p;
  SharedState state;
  std::unique_ptr<platform::Form> form;
  list::BackupList list;
  list::ListContext context;
};

TEST_F(ListFiles, ThreeEntriesWithADuplicateAreThirtyBytesAndReadBackTheSame) {
  Fill({"C:\\A.txt", "C:\\B.txt", "C:\\A.txt"});
  ASSERT_TRUE(list::WriteListFile(context, "C:\\Lists\\three.baklst"));
  EXPECT_EQ("C:\\A.txt\r\nC:\\B.txt\r\nC:\\A.txt\r\n", p.fs.File("C:\\Lists\\three.baklst")->bytes);
  EXPECT_EQ(30u, p.fs.File("C:\\Lists\\three.baklst")->bytes.size());

  list.ListChanged = true;
  ASSERT_TRUE(list::LoadListFile(context, "C:\\Lists\\three.baklst"));
  EXPECT_EQ((Entries{"C:\\A.txt", "C:\\B.txt", "C:\\A.txt"}), Shown());
  EXPECT_FALSE(list.ListChanged);
  EXPECT_EQ("C:\\Lists\\three.baklst", list.ListFilePath);
}

TEST_F(ListFiles, JapaneseEntriesAreWrittenInTheCodePageAndReadBack) {
  // ソ is 0x83 0x5C: its trail byte is a backslash, which must not split anything.
  Fill({"C:\\ソフト\\表.txt", ""});
  ASSERT_TRUE(list::WriteListFile(context, "C:\\Lists\\jp.baklst"));
  EXPECT_EQ(std::string("C:\\\x83\x5C\x83t\x83g\\\x95\x5C.txt\r\n\r\n"), p.fs.File("C:\\Lists\\jp.baklst")->bytes);
  ASSERT_TRUE(list::LoadListFile(context, "C:\\Lists\\jp.baklst"));
  EXPECT_EQ((Entries{"C:\\ソフト\\表.txt", ""}), Shown());
}

TEST_F(ListFiles, LinesEndAtCrLfOrALoneCrAndALfStaysInTheLine) {
  struct Case {
    const char* what;
    std::string bytes;
    Entries entries;
  } cases[] = {
      {"empty file", "", {}},
      {"last line without CR LF", "C:\\A\r\nC:\\B", {"C:\\A", "C:\\B"}},
      {"CR alone ends a line", "C:\\A\rC:\\B\r\n", {"C:\\A", "C:\\B"}},
      {"LF alone is text", "C:\\A\nB\r\n", {"C:\\A\nB"}},
      {"CR LF CR LF gives an empty last entry", "C:\\A\r\n\r\n", {"C:\\A", ""}},
      {"only CR LF", "\r\n", {""}},
      {"CR at the very end", "C:\\A\r", {"C:\\A"}},
      {"CR CR LF", "C:\\A\r\r\n", {"C:\\A", ""}},
      {"LF at the very end", "C:\\A\n", {"C:\\A\n"}},
  };
  for (const Case& c : cases) {
    p.fs.AddFile("C:\\Lists\\case.baklst", c.bytes);
    list.LstBackUpFiles.Clear();
    EXPECT_TRUE(list::ReadListFile(context, "C:\\Lists\\case.baklst")) << c.what;
    EXPECT_EQ(c.entries, Shown()) << c.what;
  }
}

// N double-byte characters in the code page: 2N bytes.
std::string Kanji(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x95\x5C";  // 表
  return s;
}

std::string kTooLong(int line) {
  return std::to_string(line) + " 行目が長すぎます。" + kCrLf + "ファイルのパスは半角 259 文字（全角 129 文字）までです。";
}

TEST_F(ListFiles, ABadFileIsRefusedWholeWithItsReasonAndTheListOnScreenStays) {
  std::string forty;
  for (int i = 0; i < 40000; ++i) forty += "C:\\F" + std::to_string(i) + kCrLf;
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"bytes that are not Shift-JIS", "C:\\A\r\nC:\\\x83\r\nC:\\C\r\n", "2 行目に読み取れない文字があります。"},
      {"unassigned bytes", "C:\\\xFF\xFE\r\n", "1 行目に読み取れない文字があります。"},
      {"a NUL byte", std::string("C:\\A\r\nC:\\B\0.txt\r\n", 17), "2 行目に NUL 文字があります。"},
      // A list box's A text calls overrun their buffers on lines like these; no path is that long.
      {"a line of 600 characters", "C:\\A\r\nC:\\B\r\n" + std::string(600, 'x') + kCrLf, kTooLong(3)},
      {"a line of 3,000 characters, the last one", "C:\\" + std::string(2997, 'y'), kTooLong(1)},
      {"260 bytes", "C:\\A\r\n" + std::string(260, 'z') + kCrLf, kTooLong(2)},
      {"130 double-byte characters", "C:\\A\r\r\n" + Kanji(130), kTooLong(3)},
      {"a NUL byte before a long line", std::string("C:\\A\0\r\n", 7) + std::string(400, 'x'),
       "1 行目に NUL 文字があります。"},
      {"40,000 lines", forty,
       "リストに登録できるファイルは 32,767 個までです。" + kCrLf + "（このファイルは 32,767 行を超えています）"},
  };
  for (const Case& c : cases) {
    p.fs.AddFile("C:\\Lists\\bad.baklst", c.bytes);
    list.LstBackUpFiles.Clear();
    Fill({"C:\\Mine.txt"});
    list.ListChanged = true;
    list.ListFilePath = "C:\\Lists\\mine.baklst";

    ExpectError(ReadError("C:\\Lists\\bad.baklst", c.reason));
    EXPECT_FALSE(list::LoadListFile(context, "C:\\Lists\\bad.baklst")) << c.what;
    EXPECT_EQ((Entries{"C:\\Mine.txt"}), Shown()) << c.what;
    EXPECT_TRUE(list.ListChanged) << c.what;
    EXPECT_EQ("C:\\Lists\\mine.baklst", list.ListFilePath) << c.what;
    // The file itself is never touched.
    EXPECT_EQ(c.bytes, p.fs.File("C:\\Lists\\bad.baklst")->bytes) << c.what;
  }
}

TEST_F(ListFiles, AFileThatCannotBeReadAfterAllAddsNothing) {
  p.fs.AddFile("C:\\Lists\\gone.baklst", "C:\\A\r\n");
  Fill({"C:\\Mine.txt"});
  p.faults.FailAt("fs.ReadInPieces", p.faults.Calls("fs.ReadInPieces") + 1);
  ExpectError(ReadError("C:\\Lists\\gone.baklst", "ファイルを開けないか、読み取りに失敗しました。"));
  const list::ListFileResult r = list::ReadListFile(context, "C:\\Lists\\gone.baklst");
  EXPECT_EQ(list::ListFileProblem::CannotRead, r.problem);
  EXPECT_EQ((Entries{"C:\\Mine.txt"}), Shown());

  p.fs.File("C:\\Lists\\gone.baklst")->locked = true;
  ExpectError(ReadError("C:\\Lists\\gone.baklst", "ファイルを開けないか、読み取りに失敗しました。"));
  EXPECT_FALSE(list::LoadListFile(context, "C:\\Lists\\gone.baklst"));
  EXPECT_EQ((Entries{"C:\\Mine.txt"}), Shown());
}

// The file comes in pieces; a line end split between two (CR | LF) is still one line end,
// whatever the size of the pieces.
TEST_F(ListFiles, LinesAreTheSameWhereverThePiecesOfTheFileEnd) {
  const std::string bytes = "C:\\a\r\n\r\nC:\\b\rC:\\c\nd\r\n\r\rC:\\表\r\n";
  const Entries want = {"C:\\a", "", "C:\\b", "C:\\c\nd", "", "", "C:\\表"};
  p.fs.AddFile("C:\\Lists\\pieces.baklst", *p.codec.ToSystem(bytes));
  for (size_t piece : {1, 2, 3, 5, 4096}) {
    p.fs.readPieceSize = piece;
    std::vector<std::string> entries;
    EXPECT_TRUE(list::ParseListFile(p.platform, "C:\\Lists\\pieces.baklst", entries, list::kMaxEntries)) << piece;
    EXPECT_EQ(want, entries) << "pieces of " << piece;
    // Exactly as many lines as there is room for is no refusal; one more is.
    EXPECT_TRUE(list::ParseListFile(p.platform, "C:\\Lists\\pieces.baklst", entries, 7)) << piece;
    EXPECT_EQ(list::ListFileProblem::TooManyEntries,
              list::ParseListFile(p.platform, "C:\\Lists\\pieces.baklst", entries, 6).problem) << piece;
  }
}

// A list file far larger than any list (100 MB on a 16 MB machine) is refused after reading no
// further than the first line past the limit.
TEST_F(ListFiles, AHugeFileIsReadOnlyToTheFirstLinePastTheLimit) {
  std::string head;
  for (int i = 0; i < list::kMaxEntries; ++i) head += "C:\\F" + std::to_string(i) + kCrLf;
  p.fs.AddFile("C:\\Lists\\huge.baklst", head + std::string(20 * 1024 * 1024, 'x') + kCrLf);
  p.fs.bytesHandedOut = 0;
  ExpectError(ReadError("C:\\Lists\\huge.baklst", "リストに登録できるファイルは 32,767 個までです。" + kCrLf +
                                                      "（このファイルは 32,767 行を超えています）"));
  EXPECT_FALSE(list::LoadListFile(context, "C:\\Lists\\huge.baklst"));
  EXPECT_LE(p.fs.bytesHandedOut, head.size() + p.fs.readPieceSize);
  EXPECT_EQ(0, list.Count());
}

TEST_F(ListFiles, TheEntryLimitCountsWhatTheListAlreadyHolds) {
  std::string full;
  for (int i = 0; i < list::kMaxEntries; ++i) full += "x\r\n";
  p.fs.AddFile("C:\\Lists\\full.baklst", full);
  ASSERT_TRUE(list::LoadListFile(context, "C:\\Lists\\full.baklst"));
  EXPECT_EQ(list::kMaxEntries, list.Count());
  EXPECT_FALSE(list.HasRoomFor(1));

  // Appending the same file again would pass the limit: nothing is appended.
  ExpectError(ReadError("C:\\Lists\\full.baklst", "リストに登録できるファイルは 32,767 個までです。" + kCrLf +
                                                      "（リストにあるファイルと合わせると超えます）"));
  EXPECT_FALSE(list::ReadListFile(context, "C:\\Lists\\full.baklst"));
  EXPECT_EQ(list::kMaxEntries, list.Count());
  // Replacing the list with it is fine.
  EXPECT_TRUE(list::LoadListFile(context, "C:\\Lists\\full.baklst"));
}

// The longest line a path can be is an entry like any other, in single-byte characters or
// with double-byte ones, and it widens the scroll extent.
TEST_F(ListFiles, TheLongestPathIsOneEntryAndWidensTheScrollExtent) {
  const std::string line = "C:\\" + std::string(256, 'a');  // 259 bytes
  const std::string kanji = "C" + Kanji(129);                // 259 bytes
  p.fs.AddFile("C:\\Lists\\long.baklst", line + kCrLf + kanji + kCrLf + "C:\\B" + kCrLf);
  ASSERT_TRUE(list::LoadListFile(context, "C:\\Lists\\long.baklst"));
  ASSERT_EQ(3, list.Count());
  EXPECT_EQ(line, list.Entry(0));
  EXPECT_EQ(*p.codec.FromSystem(kanji), list.Entry(1));
  list::FitListScrollWidth(context);
  // 120 twips per character in the in-memory font, 15 twips per pixel.
  EXPECT_EQ(static_cast<int>(text::CharCount(line)) * 8 + 5, list.LstBackUpFiles.HorizontalExtent());
}

// A megabyte line is read no further than the path limit: it costs no more memory than a path.
TEST_F(ListFiles, AMegabyteLineIsRefusedAfterReadingNoFurtherThanAPath) {
  p.fs.AddFile("C:\\Lists\\long.baklst", "C:\\A" + kCrLf + "C:\\" + std::string(1024 * 1024, 'a') + kCrLf);
  p.fs.bytesHandedOut = 0;
  ExpectError(ReadError("C:\\Lists\\long.baklst", kTooLong(2)));
  EXPECT_FALSE(list::LoadListFile(context, "C:\\Lists\\long.baklst"));
  EXPECT_LE(p.fs.bytesHandedOut, 6 + 260 + p.fs.readPieceSize);
  EXPECT_EQ(0, list.Count());
}

TEST_F(ListFiles, ScrollExtentIsTheWidestEntryInPixelsPlusFive) {
  list.LstBackUpFiles.SetHorizontalExtent(999);
  list::FitListScrollWidth(context);
  EXPECT_EQ(5, list.LstBackUpFiles.HorizontalExtent());
  Fill({"C:\\A.txt", "C:\\WINDOWS\\Win.ini", "表"});
  list::FitListScrollWidth(context);
  EXPECT_EQ(18 * 8 + 5, list.LstBackUpFiles.HorizontalExtent());
}

TEST_F(ListFiles, AFailedWriteSaysWhyAndLeavesTheOldFileAsItWas) {
  p.fs.AddFile("C:\\Lists\\old.baklst", "C:\\Old\r\n");
  Fill({"C:\\New.txt", "C:\\한국.txt"});
  ExpectError(WriteError("C:\\Lists\\old.baklst", "次のファイル名に、保存できない文字があります。" + kCrLf +
                                                     "C:\\한국.txt" + kCrLf + "既存のファイルは変更されていません。"));
  const list::ListFileResult encode = list::WriteListFile(context, "C:\\Lists\\old.baklst");
  EXPECT_EQ(list::ListFileProblem::CannotEncode, encode.problem);
  EXPECT_EQ(2, encode.line);
  EXPECT_EQ("C:\\Old\r\n", p.fs.File("C:\\Lists\\old.baklst")->bytes);

  list.LstBackUpFiles.RemoveItem(1);
  const std::string cannotWrite =
      "ファイルを作成または書き込みできませんでした。" + kCrLf + "既存のファイルは変更されていません。";
  p.faults.FailAt("fs.WriteWholeFile", p.faults.Calls("fs.WriteWholeFile") + 1);
  ExpectError(WriteError("C:\\Lists\\old.baklst", cannotWrite));
  EXPECT_EQ(list::ListFileProblem::CannotWrite, list::WriteListFile(context, "C:\\Lists\\old.baklst").problem);
  EXPECT_EQ("C:\\Old\r\n", p.fs.File("C:\\Lists\\old.baklst")->bytes);

  ExpectError(WriteError("C:\\NoFolder\\new.baklst", cannotWrite));
  EXPECT_FALSE(list::WriteListFile(context, "C:\\NoFolder\\new.baklst"));
  EXPECT_FALSE(p.fs.Exists("C:\\NoFolder\\new.baklst"));

  EXPECT_TRUE(list::WriteListFile(context, "C:\\Lists\\old.baklst"));
  EXPECT_EQ("C:\\New.txt\r\n", p.fs.File("C:\\Lists\\old.baklst")->bytes);
}

TEST_F(ListFiles, SystemFilePresetFollowsTheWindowsFolder) {
  list::AddSystemFilePreset(context);
  EXPECT_EQ((Entries{"C:\\Autoexec.bat", "C:\\Config.sys", "C:\\WINDOWS\\Win.ini", "C:\\WINDOWS\\System.ini",
                     "C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\User.dat"}),
            Shown());
}

TEST_F(ListFiles, ExpandLongPathTakesEachNameAsStored) {
  p.fs.AddFile("C:\\Program Files\\Nemuris\\My List.baklst", "");
  p.fs.AddFile("C:\\WINDOWS\\System.dat", "", platform::kHidden | platform::kSystem | platform::kReadOnly);
  p.fs.AddFile("C:\\バックアップ\\リスト.baklst", "");
  struct Case {
    std::string in, out;
  } cases[] = {
      {"c:\\program files\\nemuris\\MY LIST.BAKLST", "c:\\Program Files\\Nemuris\\My List.baklst"},
      {"C:\\WINDOWS\\SYSTEM.DAT", "C:\\WINDOWS\\System.dat"},
      {"C:\\バックアップ\\リスト.baklst", "C:\\バックアップ\\リスト.baklst"},
      {"C:\\PROGRAM FILES", "C:\\Program Files"},
      {"C:\\Missing\\Nemuris\\My List.baklst", ""},
      {"C:\\Program Files\\Missing\\My List.baklst", ""},
      {"C:\\Program Files\\Nemuris\\*.baklst", ""},
      {"C:\\", ""},
      {"C:", "C:"},
      {"x", "x\\"},
      {"", "\\"},
      {"\"C:\\Program Files\\Nemuris\\My List.baklst\"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, list::ExpandLongPath(p.fs, c.in)) << c.in;
}

class InitialList : public ListFiles {
 protected:
  void Load(const std::string& args) {
    list.ListChanged = true;
    list::LoadInitialList(context, args);
    EXPECT_FALSE(list.ListChanged) << args;
    EXPECT_EQ("", list.ListFilePath) << args;
  }
  const Entries preset{"C:\\Autoexec.bat",        "C:\\Config.sys",         "C:\\WINDOWS\\Win.ini",
                       "C:\\WINDOWS\\System.ini", "C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\User.dat"};
};

TEST_F(InitialList, CommandLineChoosesTheListOrFallsBackToTheDefault) {
  p.fs.AddFile("C:\\Lists\\a.baklst", "C:\\FromA\r\n");
  p.fs.AddFile("C:\\Lists\\b.BAKLST", "C:\\FromB\r\n");
  p.fs.AddFile("C:\\Lists\\a.txt", "C:\\FromTxt\r\n");
  p.fs.AddFile("C:\\My Lists\\c.baklst", "C:\\FromC\r\n");
  p.fs.AddFile("C:\\Program Files\\Nemuris\\Default.baklst", "C:\\FromDefault\r\n");
  const Entries fromA{"C:\\FromA"}, fromDefault{"C:\\FromDefault"};
  struct Case {
    std::string args;
    Entries entries;
  } cases[] = {
      {"C:\\Lists\\a.baklst", fromA},
      {"C:\\LISTS\\A.baklst", fromA},
      {"C:\\LISTS\\A.BAKLST", fromA},  // the stored name ends in .baklst
      {"C:\\Lists\\b.baklst", fromDefault},  // the stored name ends in .BAKLST
      {"C:\\Lists\\b.BAKLST", fromDefault},
      {"C:\\Lists\\missing.baklst", fromDefault},
      {"C:\\Lists", fromDefault},
      {"C:\\Lists\\a.txt", fromDefault},
      {"/H", fromDefault},
      {"/h", fromDefault},
      {"x", fromDefault},
      {"\"C:\\My Lists\\c.baklst\"", {"C:\\FromC"}},
      {"\"C:\\My Lists\\missing.baklst\"", fromDefault},
      {"\"", fromDefault},
      {"C:\\Lists\\*.baklst", fromDefault},
  };
  for (const Case& c : cases) {
    list.LstBackUpFiles.Clear();
    Load(c.args);
    EXPECT_EQ(c.entries, Shown()) << c.args;
  }
}

TEST_F(InitialList, DefaultListFileOrElseThePreset) {
  Load("");
  EXPECT_EQ(preset, Shown());
  EXPECT_EQ(static_cast<int>(text::CharCount("C:\\WINDOWS\\System.ini")) * 8 + 5,
            list.LstBackUpFiles.HorizontalExtent());

  // An existing but empty Default.baklst is an empty list, not the preset.
  p.fs.AddFile("C:\\Program Files\\Nemuris\\Default.baklst", "");
  list.LstBackUpFiles.Clear();
  Load("");
  EXPECT_EQ(Entries{}, Shown());
  EXPECT_EQ(5, list.LstBackUpFiles.HorizontalExtent());
}

TEST_F(InitialList, AnUnreadableListFileIsReportedAndTheNextChoiceIsUsed) {
  p.fs.AddFile("C:\\Lists\\bad.baklst", "C:\\\x83\r\n");
  p.fs.AddFile("C:\\Program Files\\Nemuris\\Default.baklst", "C:\\FromDefault\r\n");
  ExpectError(ReadError("C:\\Lists\\bad.baklst", "1 行目に読み取れない文字があります。"));
  Load("C:\\Lists\\bad.baklst");
  EXPECT_EQ(Entries{"C:\\FromDefault"}, Shown());

  // A broken Default.baklst gives the preset; the file stays as it is.
  std::string forty;
  for (int i = 0; i < 40000; ++i) forty += "C:\\F\r\n";
  p.fs.AddFile("C:\\Program Files\\Nemuris\\Default.baklst", forty);
  list.LstBackUpFiles.Clear();
  ExpectError(ReadError("C:\\Program Files\\Nemuris\\Default.baklst",
                        "リストに登録できるファイルは 32,767 個までです。" + kCrLf + "（このファイルは 32,767 行を超えています）"));
  Load("");
  EXPECT_EQ(preset, Shown());
  EXPECT_EQ(forty, p.fs.File("C:\\Program Files\\Nemuris\\Default.baklst")->bytes);
}

}  // namespace
}  // namespace nemuris
