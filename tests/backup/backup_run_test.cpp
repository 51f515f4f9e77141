// The backup run on the in-memory platform: its refusals, the floppy checks, staging, the
// archiver command lines, the capacity check, what it leaves where, cancellation at every poll
// and a failure of every platform operation it makes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "gui/cls_progress_bar.h"
#include "app/frm_main_form.h"
#include "archiver/unlha.h"
#include "backup/backup_run.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris::backup {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using testing::MainWindowFixture;
using testing::MemoryForm;

const std::string kTemp = "C:\\WINDOWS\\TEMP";
const std::string kSettings = "Software\\Kumotobi\\Nemuris\\Settings";
const std::string kMachine = "Software\\Kumotobi\\Nemuris\\Machine";
// The floppy prompts of the run.
const std::string kNoDisk = "フロッピーディスクをセットして [OK] を押してください。";
const std::string kUnformatted = "フォーマット済みのディスクを挿入して [OK] を押してください。";
const std::string kNoSystem =
    "システムファイルをコピーしたフロッピーディスクを使用してください。\r\n\r\n※ システムファイルのコピーの仕方についてはヘルプを参照ください。";
const std::string kWarning9 =
    "安全かつ正確にバックアップするために\r\nこの先の作業は すべてのプログラムを終了させてから行ってください。\r\n"
    "準備ができたら [OK] をクリックしてください。";

// The archiver's own file access over the in-memory disks, so that a run's command lines go
// through the real archiver: its parser, its packer and its self-extractor writer. The command
// line and its paths are code-page bytes, the disks' paths UTF-8.
class MemoryArchiveFiles : public lzh::ArchiveFiles {
 public:
  MemoryArchiveFiles(testing::MemoryFileSystem& fs, platform::TextCodec& codec) : fs_(fs), codec_(codec) {}
  bool Expand(const std::string& pattern, std::vector<lzh::FoundFile>* out) override {
    const std::string p = Utf8(pattern), folder = paths::PathFolderPart(p);
    if (!fs_.FolderExists(folder)) return false;
    for (const auto& e : fs_.Find(p, 0)) out->push_back({System(folder + e.name), System(e.name), 0x21000000});
    return true;
  }
  bool ReadAll(const std::string& path, std::vector<std::uint8_t>* data) override {
    const auto bytes = fs_.ReadWholeFile(Utf8(path));
    if (bytes) data->assign(bytes->begin(), bytes->end());
    return bytes.has_value();
  }
  std::string Join(const std::string& folder, const std::string& name) override {
    return text::EndsWith(Utf8(folder), "\\") ? folder + name : folder + "\\" + name;
  }
  bool WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& data, std::string* temp) override {
    *temp = target + ".tmp";
    return fs_.WriteWholeFile(Utf8(*temp), std::string(data.begin(), data.end()));
  }
  bool Replace(const std::string& temp, const std::string& target) override {
    fs_.DeleteFile(Utf8(target));
    return fs_.Move(Utf8(temp), Utf8(target));
  }
  void Remove(const std::string& path) override { fs_.DeleteFile(Utf8(path)); }

 private:
  std::string Utf8(const std::string& bytes) { return codec_.FromSystem(bytes).value_or("?"); }
  std::string System(const std::string& utf8) { return codec_.ToSystem(utf8).value_or("?"); }
  testing::MemoryFileSystem& fs_;
  platform::TextCodec& codec_;
};

// One machine with the program's window: C: with the Windows folder, D: for backups.
struct Rig : MainWindowFixture {
  Rig() {
    p.fs.AddDrive('D');
    p.fs.AddFolder("C:\\WINDOWS\\Command");
    p.fs.AddFile("C:\\Autoexec.bat", "@echo off\r\n", platform::kReadOnly);
    p.fs.AddFile("C:\\WINDOWS\\Win.ini", "[windows]\r\n");
    p.fs.AddFile("C:\\WINDOWS\\System.dat", "registry", platform::kReadOnly | platform::kHidden | platform::kSystem);
    p.fs.AddFile("C:\\WINDOWS\\Command\\Attrib.exe", "MZattrib");
    state.AppFolder = "C:\\Program Files\\Nemuris";
    p.archiver.behaviour = [this](const std::string& line) { return Archiver(line); };
    hooks.browseDestination = [this](gui::MainWindow&) { ++browses; };
    hooks.openSettingsOnMachinePage = [this](gui::MainWindow&) { ++settingsOpened; };
  }

  // Stands in for the archiver library behind the real command-line parser: "a" packs the
  // staged copies, "s" writes the program.
  int Archiver(const std::string& line) {
    lzh::CommandLine cl;
    if (lzh::ParseCommandLine(line, &cl) != lzh::kOk) return 9;
    std::vector<std::string> args = {std::string(1, cl.command)};
    for (const auto& a : cl.args) args.push_back(*p.codec.FromSystem(a));
    for (const auto& w : cl.switches) args.push_back(*p.codec.FromSystem(w));
    if (args.size() == 3 && args[0] == "a") {
      std::string packed;
      for (const auto& name : p.fs.FilesIn(kTemp)) {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".ast") {
          const auto* f = p.fs.File(kTemp + "\\" + name);
          packed += name + "=" + f->bytes + ";";
          stagedAttributes[name] = f->attributes;
        }
      }
      return p.fs.WriteWholeFile(args[1], packed) ? 0 : 1;
    }
    if (args.size() == 5 && args[0] == "s" && args[3] == "-gu1" && args[4].rfind("-gr", 0) == 0) {
      const auto archive = p.fs.ReadWholeFile(args[1]);
      if (!archive) return 2;
      std::string program = exeSize >= 0 ? std::string(static_cast<size_t>(exeSize), 'x') : "MZ" + *archive;
      return p.fs.WriteWholeFile(args[2] + args[4].substr(3), program) ? 0 : 3;
    }
    return 9;
  }

  void SetList(const std::vector<std::string>& entries) {
    for (const auto& e : entries) form("LstBackUpFiles").AddItem(e);
  }
  void SetDestination(const std::string& text) { form("TxtBackUpDir").SetText(text); }
  void Expect(const std::string& text, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok,
              MessageAnswer answer = MessageAnswer::Ok) {
    p.ui.Expect({text, icon, buttons, answer, "", 0, nullptr});
  }
  void ExpectConfirmations(const std::string& folder, int n) {
    Expect(kWarning9, MessageIcon::Warning, MessageButtons::OkCancel);
    Expect("リスト中の " + std::to_string(n) + "個のファイルを\r\n  " + folder + "\r\nにバックアップします。よろしいですか。",
           MessageIcon::Question, MessageButtons::OkCancel);
  }
  void Backup() { RunBackup(window, hooks); }
  // The real archiver instead of the stand-in.
  void UseRealArchiver() {
    p.archiver.behaviour = [this](const std::string& line) { return lzh::Run(line, archiveFiles, &archiverMessage); };
  }
  // The question about names DOS cannot read, answered.
  void ExpectDosNameQuestion(const std::vector<std::string>& names, MessageAnswer answer) {
    std::string list;
    for (const auto& n : names) list += "  " + n + "\r\n";
    p.ui.Expect({std::string("次の名前は DOS では読めません（空白や、半角 8 文字を超える名前、\r\n"
                             "拡張子が半角 3 文字を超える名前、DOS で使えない文字を含む名前）。\r\n"
                             "短い名前（8.3 形式の別名）もまだないため、リストアバッチはこれらを\r\n"
                             "元に戻せません。\r\n\r\n") +
                     list + "\r\nこのままバックアップしますか。",
                 MessageIcon::Warning, MessageButtons::YesNo, answer, "", 1, nullptr});
  }

  // The window as every end of the run must leave it.
  void ExpectRestored() {
    EXPECT_FALSE(state.BackupRunning);
    EXPECT_FALSE(state.CancelRequested);
    EXPECT_FALSE(state.LongOperationRunning);
    EXPECT_TRUE(form("CmdBackUp").Visible());
    EXPECT_TRUE(form("CmdBrowse").Enabled());
    EXPECT_FALSE(form("PicProgress").Visible());
    EXPECT_EQ(platform::Pointer::Default, p.ui.CurrentPointer());
    EXPECT_EQ("", form("StatusBar").PanelText(0));
    EXPECT_EQ(0, bar.MaxValue());
  }
  std::set<std::string> TempFiles() { return p.fs.FilesIn(kTemp); }

  BackupRunHooks hooks;
  int browses = 0, settingsOpened = 0;
  int64_t exeSize = -1;
  std::map<std::string, uint32_t> stagedAttributes;
  MemoryArchiveFiles archiveFiles{p.fs, p.codec};
  std::string archiverMessage;
};

class BackupRunTest : public ::testing::Test, public Rig {};

// The sources as they are: bytes and attributes of every file outside the temporary folder
// and the backup drive.
std::map<std::string, std::string> Sources(testing::MemoryFileSystem& fs) {
  std::map<std::string, std::string> out;
  for (const auto& f : fs.Files()) {
    if (f.rfind("C:\\WINDOWS\\TEMP\\", 0) == 0 || f.rfind("D:", 0) == 0) continue;
    out[f] = fs.File(f)->bytes + "|" + std::to_string(fs.File(f)->attributes);
  }
  return out;
}

bool Shown(const Rig& r, const std::string& text) {
  for (const auto& m : r.p.ui.shownMessages) {
    if (m.text == text) return true;
  }
  return false;
}

bool HasRunLeftovers(const std::set<std::string>& temp) {
  for (const auto& f : temp) {
    if (f.size() > 4 && (f.substr(f.size() - 4) == ".ast" || f.substr(f.size() - 4) == ".lzh")) return true;
  }
  return false;
}

// A cancel at each yield of a run: the validation's yields end only the validation; every later
// one ends the run as cancelled, with no staged copy or archive left and nothing in the folder.
TEST(BackupRunSweep, CancelAtEveryYield) {
  int total = 0;
  {
    Rig r;
    r.SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini", "C:\\WINDOWS\\System.dat"});
    r.SetDestination("D:\\B\\x");
    r.p.ui.acceptUnexpectedMessages = true;
    r.Backup();
    ASSERT_TRUE(Shown(r, "バックアップ終了。"));
    total = r.p.ui.yields;
  }
  int cancelled = 0;
  for (int k = 1; k <= total; ++k) {
    Rig r;
    r.SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini", "C:\\WINDOWS\\System.dat"});
    r.SetDestination("D:\\B\\x");
    r.p.ui.acceptUnexpectedMessages = true;
    const auto sources = Sources(r.p.fs);
    r.p.ui.onDoEvents = [&](int y) {
      if (y == k) r.form.PressEsc();
    };
    r.Backup();
    const bool wasCancelled = Shown(r, "キャンセルされました。");
    EXPECT_NE(wasCancelled, Shown(r, "バックアップ終了。")) << "yield " << k;
    if (wasCancelled) {
      ++cancelled;
      EXPECT_FALSE(HasRunLeftovers(r.TempFiles())) << "yield " << k;
      EXPECT_TRUE(r.p.fs.FilesIn("D:\\B\\x").empty()) << "yield " << k;
    }
    EXPECT_EQ(sources, Sources(r.p.fs)) << "yield " << k;
    r.ExpectRestored();
  }
  // Staging, the batch builder and the polls between them all honour the flag.
  EXPECT_GE(cancelled, 3 + 2 * 3 + 4);
}

// A failure of each platform operation of a run, one at a time: the run either finishes, or
// says why it stopped; it never leaves the window busy, never touches a source, and never
// reports success without the three products in the folder.
TEST(BackupRunSweep, FailureOfEveryPlatformOperation) {
  std::vector<std::pair<std::string, int>> calls;
  {
    Rig r;
    r.SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
    r.SetDestination("D:\\B\\x");
    r.p.ui.acceptUnexpectedMessages = true;
    r.Backup();
    ASSERT_TRUE(Shown(r, "バックアップ終了。"));
    std::map<std::string, int> seen;
    for (const auto& op : r.p.faults.Log()) calls.push_back({op, ++seen[op]});
  }
  ASSERT_GT(calls.size(), 10u);
  for (const auto& [op, occurrence] : calls) {
    Rig r;
    r.SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
    r.SetDestination("D:\\B\\x");
    r.p.ui.acceptUnexpectedMessages = true;
    const auto sources = Sources(r.p.fs);
    r.p.faults.FailAt(op, occurrence);
    r.p.ui.onModal["FrmFuseiFiles"] = [](MemoryForm& report) { report.Close(); };
    r.Backup();
    const std::string what = op + " #" + std::to_string(occurrence);
    if (Shown(r, "バックアップ終了。")) {
      EXPECT_EQ(3u, r.p.fs.FilesIn("D:\\B\\x").size()) << what;
    } else {
      bool told = false;
      for (const auto& m : r.p.ui.shownMessages) {
        told = told || ((m.icon == MessageIcon::Error || m.icon == MessageIcon::Warning) && m.text != kWarning9);
      }
      EXPECT_TRUE(told) << what << " ended the run without a word";
    }
    EXPECT_EQ(sources, Sources(r.p.fs)) << what;
    r.ExpectRestored();
  }
}

TEST_F(BackupRunTest, PlainRunLeavesExactlyTheThreeProductsAndNothingInTemp) {
  SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
  SetDestination("D:\\Nemuris\\20000803\\");
  ExpectConfirmations("D:\\Nemuris\\20000803", 2);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();

  EXPECT_EQ((std::set<std::string>{"20000803.baklst", "20000803.bat", "20000803.exe"}), p.fs.FilesIn("D:\\Nemuris\\20000803"));
  EXPECT_TRUE(TempFiles().empty());
  ASSERT_EQ(2u, p.archiver.commandLines.size());
  EXPECT_EQ("a C:\\WINDOWS\\TEMP\\20000803.lzh C:\\WINDOWS\\TEMP\\*.ast", p.archiver.commandLines[0]);
  EXPECT_EQ("s -gu1 C:\\WINDOWS\\TEMP\\20000803.lzh C:\\WINDOWS\\TEMP\\ -gr20000803.exe", p.archiver.commandLines[1]);
  EXPECT_EQ("C:\\Autoexec.bat\r\nC:\\WINDOWS\\Win.ini\r\n", p.fs.ReadWholeFile("D:\\Nemuris\\20000803\\20000803.baklst"));
  const std::string batch = *p.fs.ReadWholeFile("D:\\Nemuris\\20000803\\20000803.bat");
  EXPECT_NE(std::string::npos, batch.find("Copy C:\\Comeback\\0.ast C:\\Autoexec.bat\r\n"));
  EXPECT_EQ("Echo on\r\n\r\n", batch.substr(batch.size() - 11));  // the text, then one more CR LF
  // The sources are untouched: the read-only Autoexec.bat keeps its attribute.
  EXPECT_EQ(platform::kReadOnly, p.fs.GetAttributes("C:\\Autoexec.bat").attributes);
  // The shell move got the three files in order, to the folder without its backslash.
  ASSERT_EQ(1u, p.shell.calls.size());
  EXPECT_EQ((std::vector<std::string>{kTemp + "\\20000803.exe", kTemp + "\\20000803.bat", kTemp + "\\20000803.baklst",
                                      "D:\\Nemuris\\20000803"}),
            p.shell.calls[0].arguments);
  ExpectRestored();
  EXPECT_EQ("TxtBackUpDir", form.FocusName());
  EXPECT_EQ(static_cast<int>(std::string("D:\\Nemuris\\20000803\\").size()), form("TxtBackUpDir").SelLength());
}

// Other programs' files in the temporary folder whose short alias ends in .AST survive the
// run's clean-ups, at its start and at its end, however the run ends, and so does one whose own
// name ends in .ast but is no list index; the run's own staged copies go, a leftover of an
// earlier run among them.
TEST(BackupRunCleanUp, DeletesOnlyTheRunsOwnStagedCopies) {
  const std::pair<const char*, const char*> others[] = {
      {"keep.astx", "KEEP~J4W.AST"}, {"notes.asterisk", "NOTES~1.AST"}, {"x.ast2", "X~1.AST"}, {"keep.ast", "KEEP.AST"}};
  const struct {
    const char* end;
    int archiverResult;  // of the first archiver command; 0 lets the run finish
    std::set<std::string> left;
  } cases[] = {
      {"success", 0, {"keep.ast", "keep.astx", "notes.asterisk", "x.ast2"}},
      {"archiver failure", 1, {"keep.ast", "keep.astx", "notes.asterisk", "x.ast2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    Rig r;
    for (const auto& [name, alias] : others) {
      r.p.fs.AddFile(kTemp + "\\" + name, name);
      r.p.fs.SetAlias(kTemp + "\\" + name, alias);
    }
    r.p.fs.AddFile(kTemp + "\\7.AST", "left by an earlier run");
    r.SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
    r.SetDestination("D:\\B\\x");
    r.p.ui.acceptUnexpectedMessages = true;
    if (c.archiverResult != 0) r.p.archiver.behaviour = [&](const std::string&) { return c.archiverResult; };
    r.Backup();
    EXPECT_EQ(c.left, r.TempFiles());
    for (const auto& [name, alias] : others) EXPECT_EQ(name, r.p.fs.ReadWholeFile(kTemp + "\\" + name).value_or("gone"));
  }
}

TEST_F(BackupRunTest, BarIsFullExactlyAtTheSuccessStep) {
  SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini", "C:\\WINDOWS\\System.dat"});
  SetDestination("D:\\B\\x");
  ExpectConfirmations("D:\\B\\x", 3);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  // The last drawing before the clean-up cleared it: the final caption and a bar over all 9 steps.
  const auto& log = form.Get("PicProgress").DrawLog();
  std::string lastText, lastBox;
  for (const auto& op : log) {
    if (op.rfind("text ", 0) == 0) lastText = op;
    if (op.rfind("box ", 0) == 0) lastBox = op;
  }
  EXPECT_NE(std::string::npos, lastText.find("バックアップ終了"));
  EXPECT_EQ(0u, lastBox.find("box 0 0 9 9 "));
}

TEST_F(BackupRunTest, SwitchLikeFolderNamesStayPaths) {
  SetList({"C:\\WINDOWS\\Win.ini"});
  SetDestination("D:\\-gr x");
  ExpectConfirmations("D:\\-gr x", 1);
  ExpectDosNameQuestion({"D:\\-gr x\\-gr x.exe"}, MessageAnswer::Yes);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  ASSERT_EQ(2u, p.archiver.commandLines.size());
  EXPECT_EQ("a \"C:\\WINDOWS\\TEMP\\-gr x.lzh\" C:\\WINDOWS\\TEMP\\*.ast", p.archiver.commandLines[0]);
  EXPECT_EQ("s -gu1 \"C:\\WINDOWS\\TEMP\\-gr x.lzh\" C:\\WINDOWS\\TEMP\\ -gr\"-gr x.exe\"", p.archiver.commandLines[1]);
  EXPECT_EQ((std::set<std::string>{"-gr x.baklst", "-gr x.bat", "-gr x.exe"}), p.fs.FilesIn("D:\\-gr x"));
}

TEST_F(BackupRunTest, BlanksInThePathsAreQuotedInTheCommandLines) {
  state.TempFolder = "C:\\Temp Dir";
  p.fs.AddFolder("C:\\Temp Dir");
  SetList({"C:\\WINDOWS\\Win.ini"});
  SetDestination("D:\\My Backup");
  ExpectConfirmations("D:\\My Backup", 1);
  ExpectDosNameQuestion({"D:\\My Backup\\My Backup.exe"}, MessageAnswer::Yes);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  ASSERT_EQ(2u, p.archiver.commandLines.size());
  EXPECT_EQ("a \"C:\\Temp Dir\\My Backup.lzh\" \"C:\\Temp Dir\\*.ast\"", p.archiver.commandLines[0]);
  EXPECT_EQ("s -gu1 \"C:\\Temp Dir\\My Backup.lzh\" \"C:\\Temp Dir\\\" -gr\"My Backup.exe\"", p.archiver.commandLines[1]);
  EXPECT_EQ((std::set<std::string>{"My Backup.baklst", "My Backup.bat", "My Backup.exe"}), p.fs.FilesIn("D:\\My Backup"));
}

// The run's own command lines through the real archiver: blanks in the temporary folder, in the
// destination and in the backup's name, and a name that looks like a switch. The program lands
// where the run looks for it, and the archiver can read it back.
TEST(BackupRunWithTheRealArchiver, QuotingAgreesWithTheArchiversParser) {
  struct Case {
    std::string temp, destination;
    bool asked;  // the backup's name is no DOS name
  } cases[] = {
      {"C:\\WINDOWS\\TEMP", "D:\\B\\20000803", false},
      {"C:\\WINDOWS\\TEMP", "D:\\My Backup", true},
      {"C:\\Temp Dir", "D:\\B\\x", false},
      {"C:\\Temp Dir", "D:\\-gr x", true},
      {"C:\\Temp Dir", "D:\\-grx", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temp + " -> " + c.destination);
    Rig r;
    r.UseRealArchiver();
    r.state.TempFolder = c.temp;
    r.p.fs.AddFolder(c.temp);
    r.SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
    r.SetDestination(c.destination);
    r.ExpectConfirmations(c.destination, 2);
    const std::string name = paths::PathFilePart(c.destination);
    if (c.asked) r.ExpectDosNameQuestion({c.destination + "\\" + name + ".exe"}, MessageAnswer::Yes);
    r.Expect("バックアップ終了。", MessageIcon::Information);
    r.Backup();
    const std::string program = c.destination + "\\" + name + ".exe";
    ASSERT_TRUE(r.p.fs.Exists(program)) << r.archiverMessage;
    EXPECT_EQ(0u, r.p.fs.ReadWholeFile(program)->rfind("MZ", 0));
    std::string listing;
    EXPECT_EQ(lzh::kOk, lzh::Run("t " + ArchiverArgument(program), r.archiveFiles, &listing));
    EXPECT_NE(std::string::npos, listing.find("0.ast")) << listing;
    EXPECT_NE(std::string::npos, listing.find("1.ast")) << listing;
    EXPECT_TRUE(r.TempFiles().empty());
  }
}

// Before anything is made, every path the batch names must be reachable when it runs.
TEST_F(BackupRunTest, PathsTheRestoreCannotReachAreRefusedByName) {
  p.fs.AddDrive('E', {platform::kDriveRemovable, 1457664, 0});
  p.fs.AddFile("E:\\Command.com", "COMMAND");
  p.fs.AddFile("E:\\notes.txt", "x");
  p.fs.AddDrive('Y');
  p.fs.AddFile("Y:\\y.txt", "y");
  p.registry.SetRaw(kMachine, "Machine", std::string("2\0", 2));
  form.Get("chkBatchInFD").SetValue(1);
  struct Case {
    std::string floppy, count;
    std::vector<std::string> entries;
    std::string message;
  } cases[] = {
      {"e", "1", {"C:\\WINDOWS\\Win.ini", "E:\\notes.txt"},
       "次のファイルやフォルダはリストアフロッピーのドライブにあり、\r\nフロッピーから起動したときには元に戻せません。\r\n"
       "  E:\\notes.txt\r\nバックアップを中止します。"},
      {"z", "2", {"C:\\WINDOWS\\Win.ini", "Y:\\y.txt"},
       "次のファイルやフォルダのドライブは、フロッピーから起動したときに\r\nZ: より後のドライブ名になるため使えません。\r\n"
       "  Y:\\y.txt\r\nバックアップを中止します。"},
      // No entry on the system drive, but the batch itself works there: a floppy with its
      // letter is refused all the same.
      {"c", "1", {"E:\\notes.txt", "Y:\\y.txt"},
       "次のファイルやフォルダはリストアフロッピーのドライブにあり、\r\nフロッピーから起動したときには元に戻せません。\r\n"
       "  C:\\\r\nバックアップを中止します。"},
  };
  p.fs.AddFile("C:\\Command.com", "COMMAND");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.floppy);
    if (c.floppy == "z") {
      p.fs.AddDrive('Z', {platform::kDriveRemovable, 1457664, 0});
      p.fs.AddFile("Z:\\Command.com", "COMMAND");
    }
    p.registry.SetRaw(kMachine, "FDDrive", c.floppy + std::string(1, '\0'));
    p.registry.SetRaw(kMachine, "FDDriveCount", c.count + std::string(1, '\0'));
    form("LstBackUpFiles").Clear();
    SetList(c.entries);
    SetDestination("D:\\B\\x");
    ExpectConfirmations("D:\\B\\x", 2);
    Expect(c.message, MessageIcon::Error);
    Backup();
    EXPECT_TRUE(p.archiver.commandLines.empty());
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(p.fs.FolderExists("D:\\B\\x"));
    ExpectRestored();
  }
}

// Every path as the batch writes it (by its aliases) is held to DOS's limits before anything
// is made: at the limit the run goes on, one byte past it the path is refused by name.
TEST_F(BackupRunTest, PathsPastDosLimitsAreRefusedByNameBeforeAnythingIsMade) {
  std::string deep;  // a folder part of 63 bytes: seven 8.3 folders
  for (int i = 1; i <= 7; ++i) deep += "\\L" + std::to_string(i) + "234567";
  const std::string deep62 = deep.substr(0, deep.size() - 1);
  std::string eightDeep;
  for (int i = 1; i <= 8; ++i) eightDeep += "\\DEEP" + std::to_string(i) + "234";
  // Long names whose aliases make a folder part of 64 bytes, and one alias longer.
  const std::string longFolder = "C:\\A Folder With A Long Name";
  p.fs.AddFolder(longFolder + "\\And Another Long Folder Name");
  p.fs.SetAlias(longFolder, "AFOLDE~1");
  p.fs.SetAlias(longFolder + "\\And Another Long Folder Name", "ANDANO~1");
  std::string aliasDeep = "C:\\AFOLDE~1\\ANDANO~1";  // folder part 18 so far
  std::string longDeep = longFolder + "\\And Another Long Folder Name";
  for (const char* folder : {"\\F1234567", "\\F2234567", "\\F3234567", "\\F4234567", "\\F523456"}) {
    aliasDeep += folder;
    longDeep += folder;
  }  // 18 + 44 = 62
  const std::string rule =
      "次のファイルはパスが DOS には長すぎるため、\r\nリストアバッチで元に戻せません。\r\n"
      "（DOS のパスは、ドライブ名の後のフォルダ部分が\r\n64 バイトまで、全体が 79 バイトまでです。\r\n"
      "全角文字は 2 バイトに数えます。）\r\n";
  const std::string close = "浅いフォルダに移すか、リストから外してください。\r\nバックアップを中止します。";
  // A blank makes an alias longer than its name: "A B" is AB~1. Below 58 bytes of DOS folders,
  // the program's folder part is 64 bytes by the name and 65 by the alias.
  const std::string blankParent = "D:" + deep.substr(0, 54) + "\\L12";
  p.fs.AddFolder(blankParent + "\\A B");
  p.fs.SetAlias(blankParent + "\\A B", "AB~1");
  // A Windows folder whose Attrib (in its Command folder) has a folder part of 65 bytes.
  const std::string deepWindows = "C:" + deep.substr(0, 54) + "\\WI";
  struct Case {
    std::string what, destination, entry;
    std::string refused;  // empty: the run goes on to its end
    std::string winFolder = "C:\\WINDOWS";
  } cases[] = {
      {"the deepest entry DOS takes", "D:\\B\\x", "C:" + deep62 + "\\A\\ABCDEFGH.TXT", ""},
      {"one folder byte past it", "D:\\B\\x", "C:" + deep + "\\A\\ABCDEFGH.TXT",
       "  C:" + deep + "\\A\\ABCDEFGH.TXT\r\n    （フォルダ部分 65 バイト、全体 80 バイト）\r\n"},
      {"eight folders deep", "D:\\B\\x", "C:" + eightDeep + "\\DEEPFILE.TXT",
       "  C:" + eightDeep + "\\DEEPFILE.TXT\r\n    （フォルダ部分 72 バイト、全体 87 バイト）\r\n"},
      {"long names whose aliases fit", "D:\\B\\x", longDeep + "\\F\\ABCDEFGH.TXT", ""},
      {"long names whose aliases are one byte too long", "D:\\B\\x", longDeep + "\\FG\\ABCDEFGH.TXT",
       "  " + longDeep + "\\FG\\ABCDEFGH.TXT\r\n    （" + aliasDeep +
           "\\FG\\ABCDEFGH.TXT、フォルダ部分 65 バイト、全体 80 バイト）\r\n"},
      {"the deepest destination DOS takes", "D:" + deep62 + "\\x", "C:\\WINDOWS\\Win.ini", ""},
      {"a destination one byte past it", "D:" + deep + "\\x", "C:\\WINDOWS\\Win.ini",
       "  D:" + deep + "\\x\\x.exe\r\n    （D:" + deep + "\\x\\x.Exe、フォルダ部分 65 バイト、全体 73 バイト）\r\n"},
      // The program is named by its folder's alias: long names are no reason to refuse, and an
      // alias longer than its name is.
      {"a destination under long names whose aliases fit", longDeep + "\\x", "C:\\WINDOWS\\Win.ini", ""},
      {"a destination under a name whose alias is one byte too long", blankParent + "\\A B\\x",
       "C:\\WINDOWS\\Win.ini",
       "  " + blankParent + "\\A B\\x\\x.exe\r\n    （" + blankParent +
           "\\AB~1\\x\\x.Exe、フォルダ部分 65 バイト、全体 73 バイト）\r\n"},
      // The plain batch runs Windows' own Attrib from the Windows command folder.
      {"a Windows folder whose Attrib is one byte too deep", "D:\\B\\x", "C:\\WINDOWS\\Win.ini",
       "  " + deepWindows + "\\Command\\Attrib.exe\r\n    （フォルダ部分 65 バイト、全体 78 バイト）\r\n", deepWindows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state.WinFolder = c.winFolder;
    if (c.entry.rfind("C:\\WINDOWS", 0) != 0) p.fs.AddFile(c.entry, "deep");
    form("LstBackUpFiles").Clear();
    SetList({c.entry});
    SetDestination(c.destination);
    ExpectConfirmations(c.destination, 1);
    Expect(c.refused.empty() ? "バックアップ終了。" : rule + c.refused + close,
           c.refused.empty() ? MessageIcon::Information : MessageIcon::Error);
    Backup();
    EXPECT_EQ(c.refused.empty(), !p.archiver.commandLines.empty());
    if (!c.refused.empty()) {
      EXPECT_TRUE(TempFiles().empty());
    }
    ExpectRestored();
    p.archiver.commandLines.clear();
  }
}

// A name DOS cannot open goes into the batch by its alias without a question; one without an
// alias yet is asked about, and No (the default) makes nothing and shows no cancel box.
TEST_F(BackupRunTest, NamesDosCannotOpenAreAskedAboutUnlessTheyHaveAnAlias) {
  p.fs.AddFile("C:\\My Documents\\年賀状リスト.xls", "x");
  p.fs.SetAlias("C:\\My Documents", "MYDOCU~1");
  p.fs.SetAlias("C:\\My Documents\\年賀状リスト.xls", "年賀状~1.XLS");
  p.fs.AddFolder("D:\\Backups\\December2026");
  p.fs.SetAlias("D:\\Backups\\December2026", "DECEMB~1");
  p.fs.AddFile("C:\\Long Name\\no alias.txt", "x");  // as on a disk that keeps no short names
  struct Case {
    std::vector<std::string> entries;
    std::string destination;
    std::vector<std::string> asked;  // empty: no question
    MessageAnswer answer;
  } cases[] = {
      {{"C:\\My Documents\\年賀状リスト.xls"}, "D:\\Backups\\December2026\\20000803", {}, MessageAnswer::Yes},
      {{"C:\\WINDOWS\\Win.ini"}, "D:\\Backups\\December2026", {"D:\\Backups\\December2026\\December2026.exe"},
       MessageAnswer::No},
      {{"C:\\WINDOWS\\Win.ini"}, "D:\\Not Yet\\20000803", {"D:\\Not Yet\\"}, MessageAnswer::No},
      {{"C:\\Long Name\\no alias.txt", "C:\\WINDOWS\\Win.ini"}, "D:\\B\\x", {"C:\\Long Name\\no alias.txt"},
       MessageAnswer::No},
      {{"C:\\Long Name\\no alias.txt"}, "D:\\B\\x", {"C:\\Long Name\\no alias.txt"}, MessageAnswer::Yes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    form("LstBackUpFiles").Clear();
    SetList(c.entries);
    SetDestination(c.destination);
    ExpectConfirmations(c.destination, static_cast<int>(c.entries.size()));
    if (!c.asked.empty()) ExpectDosNameQuestion(c.asked, c.answer);
    const bool made = c.asked.empty() || c.answer == MessageAnswer::Yes;
    if (made) Expect("バックアップ終了。", MessageIcon::Information);
    const size_t before = p.archiver.commandLines.size();
    Backup();
    EXPECT_EQ(made, p.archiver.commandLines.size() > before);
    EXPECT_FALSE(Shown(*this, "キャンセルされました。"));
    EXPECT_TRUE(TempFiles().empty());
    ExpectRestored();
  }
  const std::string batch = *p.fs.ReadWholeFile("D:\\Backups\\December2026\\20000803\\20000803.bat");
  EXPECT_NE(std::string::npos, batch.find(*p.codec.ToSystem("Copy C:\\Comeback\\0.ast C:\\MYDOCU~1\\年賀状~1.XLS\r\n")));
  EXPECT_NE(std::string::npos, batch.find("Copy D:\\Backups\\DECEMB~1\\20000803\\20000803.Exe C:\\Comeback\\20000803.Exe\r\n"));
}

// A destination the run cannot reach is named before anything is made: a drive that does not
// exist (not "not enough free space" after all the work) and a file where a folder must go
// (not a bare cancel at the move).
TEST_F(BackupRunTest, UnreachableDestinationsAreRefusedUpFront) {
  p.fs.AddFile("D:\\B", "a file, not a folder");
  p.fs.AddFile("D:\\C\\x", "a file, not a folder");
  struct Case {
    std::string destination, message;
    bool confirmed;  // refused after the confirmations, beside the CD-ROM check
  } cases[] = {
      {"Q:\\Backup\\x", "バックアップ先のドライブ Q: が見つかりません。\r\nドライブ名を確かめてください。", true},
      {"D:\\B\\x",
       "バックアップ先のフォルダと同じ名前のファイルがあるため、フォルダを作れません。\r\n  D:\\B\r\n"
       "別のバックアップ先を指定してください。",
       false},
      {"D:\\C\\x\\",
       "バックアップ先のフォルダと同じ名前のファイルがあるため、フォルダを作れません。\r\n  D:\\C\\x\r\n"
       "別のバックアップ先を指定してください。",
       false},
  };
  SetList({"C:\\WINDOWS\\Win.ini"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    browses = 0;
    SetDestination(c.destination);
    if (c.confirmed) ExpectConfirmations(c.destination, 1);
    Expect(c.message, MessageIcon::Error);
    Backup();
    EXPECT_EQ(1, browses);
    EXPECT_TRUE(p.archiver.commandLines.empty());
    EXPECT_TRUE(TempFiles().empty());
    ExpectRestored();
  }
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(BackupRunTest, DestinationRefusals) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"", "バックアップ先を指定してください。"},
      {"WINDOWS", "ドライブ名から指定してください。\r\n(「X:\\--」 の形)"},
      {"\\\\server\\share", "ドライブ名から指定してください。\r\n(「X:\\--」 の形)"},
      {"D", "ドライブ名から指定してください。\r\n(「X:\\--」 の形)"},
      {":", "ドライブ名から指定してください。\r\n(「X:\\--」 の形)"},
      {"C:", "バックアップ先はルートディレクトリ以外を指定してください。"},
      {"C:\\", "バックアップ先はルートディレクトリ以外を指定してください。"},
      // Any drive's root would give the backup an empty name (".exe", ".bat").
      {"c:\\", "バックアップ先はルートディレクトリ以外を指定してください。"},
      {"D:\\", "バックアップ先はルートディレクトリ以外を指定してください。"},
      {"D:\\Backup\\\\", "バックアップ先はルートディレクトリ以外を指定してください。"},
      // Names Windows would shorten and DOS could not restore.
      {"D:\\Backup.", "バックアップ先のフォルダ名の最後にピリオドや空白は使えません。"},
      {"D:\\Backup \\", "バックアップ先のフォルダ名の最後にピリオドや空白は使えません。"},
      {"D:\\" + std::string(250, 'x'), "バックアップ先のパスが長すぎます。\r\n短いフォルダを指定してください。"},
      // 139 characters, 264 bytes of the code page: the system's path functions count bytes.
      {"D:\\" + Repeat("表", 125) + "\\x", "バックアップ先のパスが長すぎます。\r\n短いフォルダを指定してください。"},
      // <folder>\<name>.baklst at 259 bytes, the most a path may have, and at 260.
      {"D:\\" + std::string(231, 'x') + "\\20000803", ""},
      {"D:\\" + std::string(232, 'x') + "\\20000803", "バックアップ先のパスが長すぎます。\r\n短いフォルダを指定してください。"},
  };
  SetList({"C:\\WINDOWS\\Win.ini"});
  for (const auto& c : cases) {
    browses = 0;
    SetDestination(c.text);
    // An empty message: the destination is taken, and the warning before the run comes next.
    if (c.message.empty()) {
      Expect(kWarning9, MessageIcon::Warning, MessageButtons::OkCancel, MessageAnswer::Cancel);
    } else {
      Expect(c.message, MessageIcon::Error);
    }
    Backup();
    EXPECT_EQ(c.message.empty() ? 0 : 1, browses) << c.text;
    EXPECT_TRUE(TempFiles().empty()) << c.text;
    EXPECT_TRUE(p.archiver.commandLines.empty()) << c.text;
    ExpectRestored();
  }
}

TEST_F(BackupRunTest, EmptyListAndCancelledConfirmationsMakeNothing) {
  SetDestination("D:\\B\\x");
  Expect("バックアップするファイルを指定してください。", MessageIcon::Error);
  Backup();
  EXPECT_EQ(1, p.ui.beeps);  // the validation of an empty list only beeps
  EXPECT_EQ(0, browses);

  SetList({"C:\\WINDOWS\\Win.ini"});
  Expect(kWarning9, MessageIcon::Warning, MessageButtons::OkCancel, MessageAnswer::Cancel);
  Backup();
  Expect(kWarning9, MessageIcon::Warning, MessageButtons::OkCancel);
  Expect("リスト中の 1個のファイルを\r\n  D:\\B\\x\r\nにバックアップします。よろしいですか。", MessageIcon::Question,
         MessageButtons::OkCancel, MessageAnswer::Cancel);
  Backup();
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(p.archiver.commandLines.empty());
  ExpectRestored();
}

TEST_F(BackupRunTest, AfterBackupClosesTheWindowAfterEveryEndOfTheRun) {
  const std::string settings = "Software\\Kumotobi\\Nemuris\\Settings";
  // A refusal ends the run too: the box, the folder browser, then the window closes.
  p.registry.SetRaw(settings, "AfterBackup", std::string("1\0", 2));
  SetList({"C:\\WINDOWS\\Win.ini"});
  Expect("バックアップ先を指定してください。", MessageIcon::Error);
  Backup();
  EXPECT_EQ(1, browses);
  EXPECT_FALSE(form.IsOpen());

  // Any other text than the number 1 leaves it open, here after a finished run.
  Rig other;
  other.p.registry.SetRaw(settings, "AfterBackup", std::string("2\0", 2));
  other.SetList({"C:\\WINDOWS\\Win.ini"});
  other.SetDestination("D:\\B\\x");
  other.ExpectConfirmations("D:\\B\\x", 1);
  other.Expect("バックアップ終了。", MessageIcon::Information);
  other.Backup();
  EXPECT_TRUE(other.form.IsOpen());
}

TEST_F(BackupRunTest, StaleCancelFlagHasNoEffect) {
  state.CancelRequested = true;
  SetList({"C:\\WINDOWS\\Win.ini"});
  SetDestination("D:\\B\\x");
  ExpectConfirmations("D:\\B\\x", 1);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  EXPECT_EQ(3u, p.fs.FilesIn("D:\\B\\x").size());
}

TEST_F(BackupRunTest, CdRomDestinationIsRefused) {
  p.fs.AddDrive('E', {platform::kDriveCdRom, 0, 0});
  SetList({"C:\\WINDOWS\\Win.ini"});
  SetDestination("E:\\Backup");
  ExpectConfirmations("E:\\Backup", 1);
  Expect("CD-ROMドライブにはバックアップできません。", MessageIcon::Error);
  Backup();
  EXPECT_EQ(1, browses);
  EXPECT_TRUE(p.archiver.commandLines.empty());
  ExpectRestored();
}

TEST_F(BackupRunTest, BothRegistryFilesAreStagedFromTheirOwnStandByCopies) {
  p.fs.AddFile("C:\\WINDOWS\\System.da0", "system standby");
  p.fs.AddFile("C:\\WINDOWS\\User.dat", "user live");
  p.fs.AddFile("C:\\WINDOWS\\User.da0", "user standby");
  SetList({"C:\\WINDOWS\\User.dat", "C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\User.da0"});
  SetDestination("D:\\B\\x");
  ExpectConfirmations("D:\\B\\x", 3);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  EXPECT_EQ("MZ0.ast=user standby;1.ast=system standby;2.ast=user standby;", *p.fs.ReadWholeFile("D:\\B\\x\\x.exe"));
}

TEST_F(BackupRunTest, RegistryFilesAreStagedFromTheirStandByCopiesAndLoseTheirAttributes) {
  p.fs.AddFile("C:\\WINDOWS\\System.da0", "standby");
  p.fs.AddFile("C:\\WINDOWS\\User.dat", "user");
  SetList({"C:\\WINDOWS\\System.dat", "C:\\windows\\System.dat", "C:\\WINDOWS\\User.dat", "C:\\Autoexec.bat"});
  SetDestination("D:\\B\\x");
  ExpectConfirmations("D:\\B\\x", 4);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  const std::string lzh = *p.fs.ReadWholeFile("D:\\B\\x\\x.exe");
  // The exact entry is staged from System.da0; the one differing in case from itself; User.dat
  // has no stand-by copy.
  EXPECT_EQ("MZ0.ast=standby;1.ast=registry;2.ast=user;3.ast=@echo off\r\n;", lzh);
  for (const auto& [name, attributes] : stagedAttributes) {
    EXPECT_EQ(0u, attributes & (platform::kReadOnly | platform::kHidden | platform::kSystem)) << name;
  }
  EXPECT_EQ(platform::kReadOnly | platform::kHidden | platform::kSystem,
            p.fs.GetAttributes("C:\\WINDOWS\\System.dat").attributes);
}

TEST_F(BackupRunTest, CapacityIsMeasuredInSixtyFourBits) {
  struct Case {
    int64_t freeBytes, exeSize;
    bool passes;
  } cases[] = {
      {32768 * 4, 32768 * 4, false},                     // exactly as long as the free bytes
      {32768 * 4, 32768 * 4 - 1, true},                  // one byte shorter
      {int64_t{32768} * 100000, 32768 * 4, true},        // more than 2,147,483,647 free bytes
  };
  SetList({"C:\\WINDOWS\\Win.ini"});
  SetDestination("D:\\B\\x");
  for (const auto& c : cases) {
    p.fs.Drive('D').freeBytes = c.freeBytes;
    exeSize = c.exeSize;
    ExpectConfirmations("D:\\B\\x", 1);
    if (c.passes) {
      Expect("バックアップ終了。", MessageIcon::Information);
    } else {
      Expect("ディスクの空き容量が足りません。\r\nバックアップを中止します。", MessageIcon::Warning);
    }
    Backup();
    EXPECT_EQ(c.passes, p.fs.Exists("D:\\B\\x\\x.exe")) << c.freeBytes;
    // A refused run leaves its program in TempFolder, and no staged copy or archive.
    EXPECT_EQ(c.passes ? std::set<std::string>{} : std::set<std::string>{"x.exe"}, TempFiles()) << c.freeBytes;
    p.fs.DeleteMatching("D:\\B\\x\\*");
    p.fs.DeleteMatching(kTemp + "\\*");
  }
}

TEST_F(BackupRunTest, FloppyRunPutsTheBatchAndAttribOnTheFloppy) {
  p.fs.AddDrive('A', {platform::kDriveRemovable, 1457664, 0});
  p.fs.AddFile("A:\\Command.com", "COMMAND");
  p.registry.SetRaw(kMachine, "Machine", std::string("1\0", 2));
  SetList({"C:\\Autoexec.bat"});
  SetDestination("D:\\B\\20000803");
  form.Get("chkBatchInFD").SetValue(1);
  ExpectConfirmations("D:\\B\\20000803", 1);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  EXPECT_EQ((std::set<std::string>{"20000803.baklst", "20000803.exe"}), p.fs.FilesIn("D:\\B\\20000803"));
  EXPECT_EQ((std::set<std::string>{"Attrib.exe", "Autoexec.bat", "Command.com"}), p.fs.FilesIn("A:"));
  const std::string batch = *p.fs.ReadWholeFile("A:\\Autoexec.bat");
  EXPECT_EQ(0u, batch.find("Echo off\r\nPath=a:\\\r\n"));
  EXPECT_TRUE(TempFiles().empty());

  // The next run without the check box is a plain one: nothing new on the floppy.
  form.Get("chkBatchInFD").SetValue(0);
  p.fs.DeleteFile("A:\\Autoexec.bat");
  SetDestination("D:\\B\\20000804");
  ExpectConfirmations("D:\\B\\20000804", 1);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  EXPECT_EQ((std::set<std::string>{"20000804.baklst", "20000804.bat", "20000804.exe"}), p.fs.FilesIn("D:\\B\\20000804"));
  EXPECT_EQ((std::set<std::string>{"Attrib.exe", "Command.com"}), p.fs.FilesIn("A:"));
}

// A move the shell answers with 0 is proven file by file: a file that is not at its destination
// with its length (Wine's move leaves a 0-byte target on a full drive and keeps the source) is
// named with the room it needs, stays in the temporary folder, and the run is never called done.
TEST_F(BackupRunTest, FilesThatDidNotArriveAreNamedKeptAndNeverCalledDone) {
  p.fs.AddDrive('A', {platform::kDriveRemovable, 0, 0});
  p.fs.AddFile("A:\\Command.com", "COMMAND");
  p.registry.SetRaw(kMachine, "Machine", std::string("1\0", 2));
  const struct {
    const char* what;
    bool floppy;
    int64_t roomOnD, exe;
    std::vector<std::string> arrived;  // in the destination, whole
    std::string drive;
    std::vector<std::string> missing;  // kept in the temporary folder, 0 bytes where they were to go
  } cases[] = {
      {"room for the program but not the batch", false, 33000, 32000, {"x.baklst", "x.exe"}, "D:", {"x.bat"}},
      {"a floppy too full for the batch and Attrib", true, int64_t{100} << 20, 32000, {"x.baklst", "x.exe"}, "a:",
       {"Autoexec.bat", "Attrib.exe"}},
      // The first of a floppy run's two moves failing ends the run: the floppy is not written.
      {"a floppy run with room on the backup drive for the program but not the list", true, 32768, 32750, {"x.exe"},
       "D:", {"x.baklst"}},
  };
  SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
  SetDestination("D:\\B\\x");
  p.shell.roomCounts = true;
  p.ui.acceptUnexpectedMessages = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p.fs.Drive('D').freeBytes = c.roomOnD;
    exeSize = c.exe;
    form.Get("chkBatchInFD").SetValue(c.floppy ? 1 : 0);
    p.ui.shownMessages.clear();
    Backup();

    const std::string folder = c.drive == "a:" ? "A:" : "D:\\B\\x";
    std::string list;
    int64_t needed = 0;
    for (const auto& name : c.missing) {
      const auto kept = p.fs.FileLength(kTemp + "\\" + name);
      ASSERT_TRUE(kept) << name << " is kept in the temporary folder";
      EXPECT_GT(*kept, 0);
      EXPECT_EQ(0, p.fs.FileLength(folder + "\\" + name).value_or(-1)) << "what the shell left of " << name;
      list += "  " + name + "（" + numbers::FormatGrouped(*kept) + " バイト）\r\n";
      needed += *kept;
    }
    for (const auto& name : c.arrived) EXPECT_GT(p.fs.FileLength("D:\\B\\x\\" + name).value_or(0), 0) << name;
    const std::string free = c.drive == "a:" ? "0" : numbers::FormatGrouped(c.roomOnD / 32768 * 32768);
    const std::string failure = "次のファイルを " + c.drive + " に移せませんでした。\r\n" + list +
                                "\r\n必要な空き容量: " + numbers::FormatGrouped(needed) + " バイト\r\n" + c.drive +
                                " の今の空き容量: " + free + " バイト\r\n\r\nファイルは次の一時フォルダに残っています。\r\n  " +
                                kTemp + "\r\n空き容量を確保してから、\r\nもう一度バックアップしてください。";
    std::vector<std::string> shown;
    for (const auto& m : p.ui.shownMessages) shown.push_back(m.text);
    ASSERT_EQ(3u, shown.size()) << "the two confirmations, then only the failure";
    EXPECT_EQ(failure, shown[2]);
    EXPECT_EQ(MessageIcon::Error, p.ui.shownMessages[2].icon);
    if (c.drive == "D:") {
      EXPECT_EQ(std::set<std::string>{"Command.com"}, p.fs.FilesIn("A:")) << "the floppy was written";
    }
    EXPECT_FALSE(HasRunLeftovers(TempFiles()));
    ExpectRestored();
    p.fs.DeleteMatching(kTemp + "\\*");
    p.fs.DeleteMatching("D:\\B\\x\\*");
    p.fs.DeleteFile("A:\\Autoexec.bat");
    p.fs.DeleteFile("A:\\Attrib.exe");
  }
}

// The same list backed up again into the same folder: the shell asks about replacing each file
// of the earlier backup, and No keeps the old file, of the same length as the new one, and the
// new one in the temporary folder. The backup is then the earlier one: it is named as not moved,
// never called done.
TEST_F(BackupRunTest, ReplacingAnEarlierBackupDeclinedInTheShellIsNeverCalledDone) {
  SetList({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
  SetDestination("D:\\B\\x");
  ExpectConfirmations("D:\\B\\x", 2);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  const std::vector<std::string> products = {"x.exe", "x.bat", "x.baklst"};
  std::map<std::string, std::string> earlier;
  for (const auto& name : products) earlier[name] = p.fs.ReadWholeFile("D:\\B\\x\\" + name).value_or("");

  p.fs.AddFile("C:\\Autoexec.bat", "@ECHO OFF\r\n", platform::kReadOnly);  // changed, of the same length
  p.shell.replaceDeclined = true;
  p.ui.acceptUnexpectedMessages = true;
  p.ui.shownMessages.clear();
  Backup();
  std::vector<std::string> shown;
  for (const auto& m : p.ui.shownMessages) shown.push_back(m.text);
  ASSERT_EQ(3u, shown.size()) << "the two confirmations, then only the failure";
  EXPECT_FALSE(Shown(*this, "バックアップ終了。"));
  std::string list;
  int64_t needed = 0;
  for (const auto& name : products) {
    const auto kept = p.fs.FileLength(kTemp + "\\" + name);
    ASSERT_TRUE(kept) << name << " is kept in the temporary folder";
    EXPECT_EQ(earlier[name].size(), static_cast<size_t>(*kept)) << name;
    EXPECT_EQ(earlier[name], p.fs.ReadWholeFile("D:\\B\\x\\" + name)) << "the earlier " << name << " stays";
    list += "  " + name + "（" + numbers::FormatGrouped(*kept) + " バイト）\r\n";
    needed += *kept;
  }
  EXPECT_NE(earlier["x.exe"], p.fs.ReadWholeFile(kTemp + "\\x.exe")) << "the new backup differs from the earlier";
  EXPECT_EQ(0u, shown[2].find("次のファイルを D: に移せませんでした。\r\n" + list + "\r\n必要な空き容量: " +
                              numbers::FormatGrouped(needed) + " バイト\r\n"))
      << shown[2];
  // The earlier files stay as they were: the advice is about the question, not about freeing space.
  EXPECT_NE(std::string::npos, shown[2].find("同じ名前の前のファイルが残っています。")) << shown[2];
  EXPECT_EQ(std::string::npos, shown[2].find("空き容量を確保")) << shown[2];
  EXPECT_EQ(MessageIcon::Error, p.ui.shownMessages[2].icon);
  EXPECT_FALSE(HasRunLeftovers(TempFiles()));
  ExpectRestored();
}

// A PC-9800 lettered like a PC/AT (floppy drives A: and B:, Windows on C:) with the restore
// floppy in its second drive: the boot still gives the floppy drives A: and B:, so Windows'
// drive stays C: and nothing is refused.
TEST_F(BackupRunTest, PcNineEightHundredWithTheFloppySettingOnTheSecondOfTwoDrives) {
  p.fs.AddDrive('A', {platform::kDriveRemovable, 1457664, 0});
  p.fs.AddDrive('B', {platform::kDriveRemovable, 1457664, 0});
  p.fs.AddFile("B:\\Command.com", "COMMAND");
  p.registry.SetRaw(kMachine, "Machine", std::string("2\0", 2));
  p.registry.SetRaw(kMachine, "FDDriveCount", std::string("2\0", 2));
  p.registry.SetRaw(kMachine, "FDDrive", std::string("b\0", 2));
  SetList({"C:\\Autoexec.bat", "D:\\Data\\x.txt"});
  p.fs.AddFile("D:\\Data\\x.txt", "x");
  SetDestination("D:\\B\\20000803");
  form.Get("chkBatchInFD").SetValue(1);
  ExpectConfirmations("D:\\B\\20000803", 2);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  const auto batch = p.fs.ReadWholeFile("B:\\Autoexec.bat");
  ASSERT_TRUE(batch);
  for (const char* line : {"Path=A:\\\r\n", "\r\nCd C:\\\r\n", "Copy D:\\B\\20000803\\20000803.Exe C:\\Comeback\\20000803.Exe\r\n",
                           "Copy C:\\Comeback\\0.ast C:\\Autoexec.bat\r\n", "Copy C:\\Comeback\\1.ast D:\\Data\\x.txt\r\n"}) {
    EXPECT_NE(std::string::npos, batch->find(line)) << line;
  }
  EXPECT_TRUE(p.fs.Exists("B:\\Attrib.exe"));
  ExpectRestored();
}

TEST_F(BackupRunTest, FloppyChecks) {
  p.fs.AddDrive('A', {platform::kDriveRemovable, 1457664, 0});
  p.fs.AddDrive('B', {platform::kDriveRemovable, 1457664, 0});
  SetList({"C:\\Autoexec.bat"});
  SetDestination("D:\\B\\x");
  form.Get("chkBatchInFD").SetValue(1);
  const std::string machineNotSet = "機種設定がされていません。\r\n今すぐ行ってください。";
  const std::string driveNotSet = "フロッピーディスドライブが設定がされていません。\r\n今すぐ行ってください。";

  // Machine type not set: the message, then the settings dialog on its machine page.
  ExpectConfirmations("D:\\B\\x", 1);
  Expect(machineNotSet, MessageIcon::Error);
  Backup();
  EXPECT_EQ(1, settingsOpened);

  // A PC-9800 without a drive letter.
  p.registry.SetRaw(kMachine, "Machine", std::string("2\0", 2));
  ExpectConfirmations("D:\\B\\x", 1);
  Expect(driveNotSet, MessageIcon::Error);
  Backup();
  EXPECT_EQ(2, settingsOpened);

  // A drive setting that is no letter counts as not set.
  for (const char* odd : {"?", "1", "ab"}) {
    p.registry.SetRaw(kMachine, "FDDrive", std::string(odd) + std::string(1, '\0'));
    ExpectConfirmations("D:\\B\\x", 1);
    Expect(driveNotSet, MessageIcon::Error);
    Backup();
  }
  EXPECT_EQ(5, settingsOpened);
  settingsOpened = 2;

  // FDDrive "b": no disk (OK), an unformatted disk (OK), a formatted one without Command.com
  // (OK, still none, then Cancel). Each OK reads the setting and probes the drive again.
  p.registry.SetRaw(kMachine, "FDDrive", std::string("b\0", 2));
  auto& drive = p.fs.Drive('B');
  drive.rootError = 21;
  ExpectConfirmations("D:\\B\\x", 1);
  p.ui.Expect({kNoDisk, MessageIcon::Error, MessageButtons::OkCancel, MessageAnswer::Ok, "", 0, [&] { drive.rootError = 31; }});
  p.ui.Expect({kUnformatted, MessageIcon::Error, MessageButtons::OkCancel, MessageAnswer::Ok, "", 0, [&] { drive.rootError = 0; }});
  Expect(kNoSystem, MessageIcon::Error, MessageButtons::OkCancel);
  Expect(kNoSystem, MessageIcon::Error, MessageButtons::OkCancel, MessageAnswer::Cancel);
  Backup();
  EXPECT_TRUE(p.archiver.commandLines.empty());
  ExpectRestored();

  // With Command.com on the disk the run goes through, onto b:.
  p.fs.AddFile("B:\\Command.com", "COMMAND");
  ExpectConfirmations("D:\\B\\x", 1);
  Expect("バックアップ終了。", MessageIcon::Information);
  Backup();
  EXPECT_TRUE(p.fs.Exists("B:\\Autoexec.bat"));
  EXPECT_EQ(0u, p.fs.ReadWholeFile("B:\\Autoexec.bat")->find("Echo off\r\nPath=A:\\\r\n"));
  EXPECT_EQ(2, settingsOpened);
  ExpectRestored();
}

// A floppy drive without a disk, or with an unformatted one, probed as the restore floppy or as
// the destination: the program's own prompt or message comes, never the system's "drive not
// ready" box first; the error mode is the process's own again after the run.
TEST(BackupRunFloppyProbes, HoldOffTheSystemsCriticalErrorBox) {
  const struct {
    const char* what;
    bool floppyMode;
    std::string destination;
  } cases[] = {{"the restore floppy", true, "D:\\B\\x"}, {"the destination", false, "A:\\B\\x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.p.fs.AddDrive('A', {platform::kDriveRemovable, 1457664, 21});
    r.p.registry.SetRaw(kMachine, "Machine", std::string("1\0", 2));
    r.SetList({"C:\\Autoexec.bat"});
    r.SetDestination(c.destination);
    r.form.Get("chkBatchInFD").SetValue(c.floppyMode ? 1 : 0);
    auto& drive = r.p.fs.Drive('A');
    r.ExpectConfirmations(c.destination, 1);
    if (c.floppyMode) {
      // No disk, then an unformatted one, then one without the system files, taken out again.
      r.p.ui.Expect({kNoDisk, MessageIcon::Error, MessageButtons::OkCancel, MessageAnswer::Ok, "", 0, [&] { drive.rootError = 31; }});
      r.p.ui.Expect({kUnformatted, MessageIcon::Error, MessageButtons::OkCancel, MessageAnswer::Ok, "", 0, [&] { drive.rootError = 0; }});
      r.p.ui.Expect({kNoSystem, MessageIcon::Error, MessageButtons::OkCancel, MessageAnswer::Ok, "", 0, [&] { drive.rootError = 21; }});
      r.p.ui.Expect({kNoSystem, MessageIcon::Error, MessageButtons::OkCancel, MessageAnswer::Cancel, "", 0, nullptr});
    } else {
      r.Expect("ディスクの空き容量が足りません。\r\nバックアップを中止します。", MessageIcon::Warning);
    }
    r.Backup();
    EXPECT_TRUE(r.p.ui.AllMessagesShown());
    EXPECT_EQ(0, r.p.fs.criticalErrorBoxes);
    EXPECT_EQ(0u, r.p.fs.errorMode);
  }
}

TEST_F(BackupRunTest, ProbeAndFreeSpaceQueries) {
  p.fs.AddDrive('A', {platform::kDriveRemovable, 0, 0});
  struct Case {
    uint32_t error;
    int probe;
  } cases[] = {{0, 0}, {21, 1}, {31, 2}, {5, 0}, {2, 0}};
  for (const auto& c : cases) {
    p.fs.Drive('A').rootError = c.error;
    EXPECT_EQ(c.probe, ProbeFloppy(p.system, p.fs, "a:\\")) << c.error;
  }
  p.fs.Drive('D').freeBytes = int64_t{32768} * 200000;
  EXPECT_EQ(int64_t{32768} * 200000, FreeBytesOnDrive(p.system, "D:\\"));
  EXPECT_EQ(-1, FreeBytesOnDrive(p.system, "Q:\\"));
  EXPECT_EQ(-1, FreeBytesOnDrive(p.system, "D:")) << "the call takes a root, backslash and all";
  EXPECT_EQ("C:\\WINDOWS\\TEMP\\", ArchiverArgument("C:\\WINDOWS\\TEMP\\"));
  EXPECT_EQ("\"C:\\My Temp\\\"", ArchiverArgument("C:\\My Temp\\"));
}

}  // namespace
}  // namespace nemuris::backup
