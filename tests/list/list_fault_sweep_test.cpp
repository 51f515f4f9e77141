// Every platform operation of each list command, failed once in turn. A successful run of the
// command records its calls; then each (operation, occurrence) fails in a fresh window, and
// the outcome is held against the successful one: a failure that changed anything was said in
// an error or warning box, the list on screen is the one before or the one after (a changed
// list is replaced only once it is safe in a file), no list file is left with other bytes than
// its old or its new ones, the pointer is the arrow again and ListChanged is true whenever the
// list is not what was last loaded or saved.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "tests/list/list_commands_fixture.h"

namespace nemuris {
namespace {

using platform::MessageIcon;
using testing::Chosen;
using testing::ListWindowFixture;
using testing::Strings;

// A multiple-selection result of the Add dialog: folder NUL name NUL name.
std::string Selection(const Strings& parts) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? std::string(1, '\0') : std::string()) + parts[i];
  return s;
}

std::string ListBytes(const Strings& entries) {
  std::string s;
  for (const auto& e : entries) s += e + "\r\n";
  return s;
}

class Window : public ListWindowFixture {
 public:
  Window() {
    p.ui.acceptUnexpectedMessages = true;  // every question is answered Yes, every box OK
    p.fs.AddFolder("C:\\DATA\\SUB");
    p.fs.AddFolder("C:\\DATA\\SUB\\DEEP");
    for (const char* f : {"C:\\DATA\\a.txt", "C:\\DATA\\b.txt", "C:\\DATA\\c.txt", "C:\\DATA\\SUB\\x.txt",
                          "C:\\DATA\\SUB\\y.ini"}) {
      p.fs.AddFile(f, std::string(3000, 'x'));
    }
    p.fs.AddFile("C:\\DATA\\SUB\\DEEP\\z.txt", "z");
    p.fs.AddFile("C:\\DATA\\old.baklst", ListBytes({"C:\\DATA\\a.txt", "C:\\DATA\\b.txt"}));
    p.fs.AddFile("C:\\DATA\\other.baklst", *p.codec.ToSystem(ListBytes({"C:\\DATA\\c.txt", "C:\\表示\\ソフト.txt"})));
  }
  // The list as the user has it before the command, with the file it was last loaded from.
  void Start(const Strings& entries, bool changed) {
    SetEntries(entries);
    list.ListChanged = changed;
    list.ListFilePath = "C:\\DATA\\old.baklst";
  }
  std::map<std::string, std::string> ListFiles() {
    std::map<std::string, std::string> out;
    for (const auto& path : p.fs.Files()) {
      if (text::EndsWith(path, ".baklst")) out[path] = FileBytes(path);
    }
    return out;
  }
};

struct Scenario {
  const char* name;
  std::function<void(Window&)> arrange;  // the list and the dialog answers
  std::function<void(Window&)> act;
  Strings listAfter;                      // what the successful run leaves on screen
  // A dropped folder is searched without an error channel, and an item whose attributes
  // cannot be read is taken as it stands: those failures change the entries unannounced.
  std::set<std::string> unannounced = {};
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

const Strings kChanged = {"C:\\DATA\\a.txt", "C:\\DATA\\c.txt", "C:\\DATA\\SUB\\x.txt"};
const Strings kOld = {"C:\\DATA\\a.txt", "C:\\DATA\\b.txt"};
const Strings kOther = {"C:\\DATA\\c.txt", "C:\\表示\\ソフト.txt"};
const Strings kPreset = {"C:\\Autoexec.bat",       "C:\\Config.sys",        "C:\\WINDOWS\\Win.ini",
                         "C:\\WINDOWS\\System.ini", "C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\User.dat"};

Strings Plus(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Scenario kScenarios[] = {
    {"Add",
     [](Window& w) {
       w.Start(kOld, false);
       w.p.ui.fileDialogAnswers = {Chosen(Selection({"C:\\DATA", "b.txt", "c.txt"}))};
     },
     [](Window& w) { w.form.ChooseMenu("MnuAddFilesP"); },
     Plus(kOld, {"C:\\DATA\\b.txt", "C:\\DATA\\c.txt"})},
    {"OpenOverAChangedListSavedFirst",
     [](Window& w) {
       w.Start(kChanged, true);
       w.p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\other.baklst"), Chosen("C:\\DATA\\mine")};
     },
     [](Window& w) { list::OpenListCommand(w.window); }, kOther},
    {"SaveToANewName",
     [](Window& w) {
       w.Start(kChanged, true);
       w.p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\new")};
     },
     [](Window& w) { list::SaveListCommand(w.window); }, kChanged},
    {"SaveOverTheListItCameFrom",
     [](Window& w) {
       w.Start(kChanged, true);
       w.p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\old.baklst")};
     },
     [](Window& w) { list::SaveListCommand(w.window); }, kChanged},
    {"ClearAnsweredYesAndSaved",
     [](Window& w) {
       w.Start(kChanged, true);
       w.p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\kept")};
     },
     [](Window& w) { w.form.ChooseMenu("MnuListClearP"); }, {}},
    {"SystemFilesAnsweredYesAndSaved",
     [](Window& w) {
       w.Start(kChanged, true);
       w.p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\kept")};
     },
     [](Window& w) { list::SystemFilesCommand(w.window); }, kPreset},
    {"FilesDroppedOnTheList",
     [](Window& w) { w.Start(kOld, false); },
     [](Window& w) {
       w.form.Drop("LstBackUpFiles", {"C:\\DATA\\c.txt", "C:\\DATA\\SUB", "C:\\DATA\\gone.txt"});
     },
     Plus(kOld, {"C:\\DATA\\c.txt", "C:\\DATA\\SUB\\x.txt", "C:\\DATA\\SUB\\y.ini", "C:\\DATA\\gone.txt"}),
     {"fs.GetAttributes #2", "fs.Find #1"}},
    {"ListFileDroppedOnTheWindow",
     [](Window& w) {
       w.Start(kChanged, true);
       w.p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\mine")};
     },
     [](Window& w) { w.form.Drop("", {"C:\\DATA\\other.baklst"}); }, kOther},
    {"DeleteSelected",
     [](Window& w) {
       w.Start(kChanged, false);
       w.list.LstBackUpFiles.SetSelected(0, true);
       w.list.LstBackUpFiles.SetSelected(2, true);
     },
     [](Window& w) { w.form.ChooseMenu("MnuDeleteFilesP"); }, {"C:\\DATA\\c.txt"}},
    {"SelectionSize",
     [](Window& w) { w.Start(kChanged, false); },
     [](Window& w) { w.form.SelectEntries("LstBackUpFiles", {0, 2}, 2); }, kChanged},
};

struct Outcome {
  Strings before, after;
  bool changedBefore = false, changedAfter = false;
  std::string pathAfter;
  std::map<std::string, std::string> filesBefore, filesAfter;
  std::vector<platform::MessageRequest> messages;
  std::vector<std::pair<std::string, int>> calls;
  platform::Pointer pointer = platform::Pointer::Default;
};

Outcome Play(const Scenario& s, const std::optional<std::pair<std::string, int>>& failure) {
  Window w;
  s.arrange(w);
  Outcome r;
  r.before = w.Entries();
  r.changedBefore = w.list.ListChanged;
  r.filesBefore = w.ListFiles();
  w.p.faults.Reset();  // only the command's own calls count
  if (failure) w.p.faults.FailAt(failure->first, failure->second);
  s.act(w);
  r.after = w.Entries();
  r.changedAfter = w.list.ListChanged;
  r.pathAfter = w.list.ListFilePath;
  r.filesAfter = w.ListFiles();
  r.messages = w.p.ui.shownMessages;
  r.pointer = w.p.ui.CurrentPointer();
  std::map<std::string, int> seen;
  for (const auto& op : w.p.faults.Log()) r.calls.push_back({op, ++seen[op]});
  return r;
}

bool IsAlarm(const platform::MessageRequest& m) {
  return m.icon == MessageIcon::Error || m.icon == MessageIcon::Warning;
}

// The entries decoded from a list file's bytes (the test's files are all CP932 text).
Strings Decoded(platform::TextCodec& codec, const std::string& bytes) {
  Strings out;
  for (const auto& line : list::SplitListFileLines(bytes)) out.push_back(codec.FromSystem(line).value_or("?"));
  return out;
}

// What every run, failed or not, must leave.
void ExpectSound(const Outcome& r, const std::string& what) {
  EXPECT_EQ(platform::Pointer::Default, r.pointer) << what;
  testing::IconvCodec codec;
  if (!r.changedAfter && !r.after.empty()) {
    // Not changed: the list is what some file holds that this run loaded or wrote, or the
    // file it was last loaded from before the run.
    bool matches = false;
    for (const auto& [path, bytes] : r.filesAfter) {
      const bool touched = path == r.pathAfter || r.filesBefore.count(path) == 0 || r.filesBefore.at(path) != bytes;
      matches = matches || (touched && Decoded(codec, bytes) == r.after);
    }
    EXPECT_TRUE(matches || (!r.changedBefore && r.after == r.before))
        << what << ": ListChanged is false for a list no file holds";
  }
}

class ListFaultSweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(ListFaultSweep, FailureOfEveryPlatformOperation) {
  const Scenario& s = GetParam();
  const Outcome ok = Play(s, std::nullopt);
  EXPECT_EQ(s.listAfter, ok.after) << "the successful run";
  for (const auto& m : ok.messages) EXPECT_FALSE(m.icon == MessageIcon::Error) << m.text;
  ExpectSound(ok, "the successful run");

  testing::IconvCodec codec;
  std::multiset<std::string> okTexts;
  for (const auto& m : ok.messages) okTexts.insert(m.text);
  for (const auto& call : ok.calls) {
    const std::string what = call.first + " #" + std::to_string(call.second);
    const Outcome r = Play(s, call);
    ExpectSound(r, what);

    // The boxes this run showed beyond the successful one; the entries they name may have
    // been taken out of the list (an entry that cannot be opened is removed with a message).
    std::multiset<std::string> extra;
    std::multiset<std::string> remaining = okTexts;
    for (const auto& m : r.messages) {
      auto it = remaining.find(m.text);
      if (it != remaining.end()) {
        remaining.erase(it);
      } else if (IsAlarm(m)) {
        extra.insert(m.text);
      }
    }
    const auto unnamed = [&](const Strings& entries) {
      Strings out;
      for (const auto& e : entries) {
        bool named = false;
        for (const auto& t : extra) named = named || t.find(e + "\r\n") == 0;
        if (!named) out.push_back(e);
      }
      return out;
    };

    const bool sameOutcome = r.after == ok.after && r.changedAfter == ok.changedAfter &&
                             r.pathAfter == ok.pathAfter && r.filesAfter == ok.filesAfter;
    if (!sameOutcome && s.unannounced.count(what) == 0) {
      EXPECT_FALSE(extra.empty()) << what << " changed the outcome without a word";
    }
    // The list on screen: the one before the command or the one after it.
    EXPECT_TRUE(unnamed(r.after) == unnamed(r.before) || r.after == ok.after || s.unannounced.count(what) != 0)
        << what << ": the list on screen is neither the old nor the new one";
    // A changed list leaves the screen only once a file holds it; adding to it is no loss.
    if (r.changedBefore && r.after != r.before) {
      bool saved = false;
      for (const auto& [path, bytes] : r.filesAfter) {
        const bool written = r.filesBefore.count(path) == 0 || r.filesBefore.at(path) != bytes;
        saved = saved || (written && Decoded(codec, bytes) == r.before);
      }
      const bool appended = r.after.size() > r.before.size() &&
                            Strings(r.after.begin(), r.after.begin() + r.before.size()) == r.before;
      EXPECT_TRUE(saved || appended) << what << ": a changed list was replaced before it was saved";
    }
    // Every list file holds its old bytes or its new ones.
    std::set<std::string> paths;
    for (const auto& [path, bytes] : r.filesBefore) paths.insert(path);
    for (const auto& [path, bytes] : r.filesAfter) paths.insert(path);
    for (const auto& path : paths) {
      const auto find = [&](const std::map<std::string, std::string>& m) -> std::optional<std::string> {
        auto it = m.find(path);
        return it == m.end() ? std::nullopt : std::optional<std::string>(it->second);
      };
      const auto now = find(r.filesAfter);
      EXPECT_TRUE(now == find(r.filesBefore) || now == find(ok.filesAfter)) << what << ": " << path;
    }
  }
}

// The ".baklst" the Save command appends may name a list that exists. When its attributes
// cannot be read the name is not known to be free, so the user is asked before it is replaced.
TEST(ListFaultSweepCases, SaveAsksAboutANameItCouldNotLookAt) {
  Window w;
  w.p.ui.acceptUnexpectedMessages = false;
  w.Start(kChanged, true);
  const std::string old = w.FileBytes("C:\\DATA\\old.baklst");
  w.p.ui.fileDialogAnswers = {Chosen("C:\\DATA\\old"), testing::Cancelled()};
  w.p.ui.Expect(testing::Box("C:\\DATA\\old.baklst は既に存在します。\r\n上書きしますか？", MessageIcon::Warning,
                             platform::MessageButtons::YesNo, platform::MessageAnswer::No, 1));
  w.p.faults.FailAt("fs.GetAttributes");

  EXPECT_EQ(list::SaveOutcome::NotSaved, list::SaveListCommand(w.window));

  EXPECT_EQ(old, w.FileBytes("C:\\DATA\\old.baklst"));
  EXPECT_TRUE(w.list.ListChanged);
  EXPECT_EQ(2u, w.p.ui.fileDialogRequests.size()) << "No shows the dialog again";
}

// The user said Yes to saving a changed list before it is cleared or replaced, and the list
// could not be written: the error box says so, and the list stays as the only copy of it.
TEST(ListFaultSweepCases, AFailedSaveAfterYesKeepsTheList) {
  using platform::MessageAnswer;
  using platform::MessageButtons;
  const std::string clearQuestion = "リストは変更されています。保存しますか？";
  const std::string loadQuestion = "リストが変更されています。保存しますか。";
  const std::string openAsList =
      "このファイルは ねむりすリストファイルと思われます。\r\nリストファイルとして開きますか？";
  const struct {
    const char* name;
    std::vector<testing::ExpectedMessage> questions;
    std::vector<platform::FileDialogResult> dialogs;  // before the Save dialog
    std::function<void(Window&)> act;
  } cases[] = {
      {"Clear", {testing::Box(clearQuestion, MessageIcon::Warning, MessageButtons::YesNoCancel, MessageAnswer::Yes)},
       {}, [](Window& w) { w.form.ChooseMenu("MnuListClearP"); }},
      {"SystemFiles",
       {testing::Box(clearQuestion, MessageIcon::Warning, MessageButtons::YesNoCancel, MessageAnswer::Yes)}, {},
       [](Window& w) { list::SystemFilesCommand(w.window); }},
      {"Open", {testing::Box(loadQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes)},
       {Chosen("C:\\DATA\\other.baklst")}, [](Window& w) { list::OpenListCommand(w.window); }},
      {"DropOnTheWindow", {testing::Box(loadQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes)},
       {}, [](Window& w) { w.form.Drop("", {"C:\\DATA\\other.baklst"}); }},
      {"DropOnTheList",
       {testing::Box(openAsList, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes),
        testing::Box(loadQuestion, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::Yes)},
       {}, [](Window& w) { w.form.Drop("LstBackUpFiles", {"C:\\DATA\\other.baklst"}); }},
  };
  for (const auto& c : cases) {
    Window w;
    w.p.ui.acceptUnexpectedMessages = false;
    w.Start(kChanged, true);
    w.p.ui.fileDialogAnswers.assign(c.dialogs.begin(), c.dialogs.end());
    w.p.ui.fileDialogAnswers.push_back(Chosen("C:\\DATA\\kept"));
    for (const auto& q : c.questions) w.p.ui.Expect(q);
    w.p.ui.Expect(testing::Box("リストファイルを保存できませんでした。\r\nC:\\DATA\\kept.baklst\r\n\r\n"
                               "ファイルを作成または書き込みできませんでした。\r\n既存のファイルは変更されていません。",
                               MessageIcon::Error));
    w.p.faults.FailAt("fs.WriteWholeFile");

    c.act(w);

    EXPECT_TRUE(w.p.ui.AllMessagesShown()) << c.name;
    EXPECT_EQ(kChanged, w.Entries()) << c.name;
    EXPECT_TRUE(w.list.ListChanged) << c.name;
    EXPECT_EQ("C:\\DATA\\old.baklst", w.list.ListFilePath) << c.name;
    EXPECT_EQ("<missing>", w.FileBytes("C:\\DATA\\kept.baklst")) << c.name;
    EXPECT_EQ(platform::Pointer::Default, w.p.ui.CurrentPointer()) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(ListCommands, ListFaultSweep, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nemuris
