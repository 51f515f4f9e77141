#include "backup/restore_batch.h"

#include <set>
#include <vector>

#include "backup/dos_paths.h"
#include "backup/generations.h"
#include "backup/restore_menu.h"
#include "settings/mod_regist.h"
#include "core/numbers.h"
#include "core/text.h"
#include "list/backup_list.h"
#include "platform/file_system.h"

namespace nemuris::backup {
namespace {

std::string Dashes(int count) { return std::string(static_cast<size_t>(count), '-'); }

// A heading block: a rule of dashes, the title, the same rule.
void Heading(std::string& out, int dashes, const std::string& title) {
  const std::string rule = "Echo   " + Dashes(dashes) + text::kCrLf;
  out += rule;
  out += "Echo     " + title + text::kCrLf;
  out += rule;
}

float OneDecimal(double value) {
  return static_cast<float>(numbers::ReadNumber(numbers::FormatFixed(value, 1, 1)));
}

}  // namespace

void BatchProgress::StepBatchProgress(int stage) {
  if (stage == 2) {
    shown_ = 0;
    // The begin and the steps make 2n + 3 calls that should climb toward 100 without ever
    // passing it; the step is cut (not rounded) to one decimal so that the sum cannot overshoot.
    // On lists of more than 498 entries that step is 0.0 and the text stays at 0% until the end.
    const double calls = 2.0 * entryCount_ + 3;
    step_ = OneDecimal(static_cast<double>(static_cast<int64_t>(1000.0 / calls)) / 10.0);
  }
  if (stage == 1) {
    shown_ = static_cast<float>(numbers::ReadNumber(numbers::FormatFixed(100, 1, 3)));
  } else {
    shown_ = OneDecimal(static_cast<double>(shown_) + step_);
  }
  display_.Plus(0, "バッチファイル作成中...(" + numbers::FormatShortDecimal(shown_) + "%)");
  if (stage == 1) shown_ = 0;
}

std::string BuildRestoreBatch(gui::MainWindow& window, const std::string& destinationFolder,
                              const std::string& backupName, const std::string& floppyDrive, int floppyDriveCount) {
  platform::Toolkit& ui = window.platform.ui;
  SharedState& state = window.state;
  const int n = window.list.Count();
  BatchProgress progress(window.progress, n);

  // Every path keeps its own drive, under the letter the drive has when the batch runs (a
  // PC-9800 booted from its floppy moves them), and is spelled so that DOS can open it: a name
  // DOS cannot open goes by its short alias. The backup run has refused every path the boot
  // leaves without a letter and refused or asked about every name that has no alias; such a
  // path stays as Windows spells it.
  const RestoreMachine machine = RestoreMachineOf(window.platform.system, floppyDrive, floppyDriveCount);
  // What the batch names, as the lines write it (each % doubled); *viaAlias tells whether DOS
  // reaches the file through a short alias in place of a name it had under Windows.
  auto atRestore = [&](const std::string& path, bool* viaAlias = nullptr) {
    const std::string spelled = DosSpelling(window.platform.fs, window.platform.codec, path).value_or(path);
    if (viaAlias != nullptr) *viaAlias = text::UpperAscii(spelled) != text::UpperAscii(path);
    return BatchPercents(PathAtRestore(spelled, machine).value_or(spelled));
  };
  // The temporary folder goes on the system drive.
  const std::string restoreDrive = text::CharLeft(atRestore(state.SysDrive + "\\"), 2);
  const std::string pathDrive = floppyDriveCount == 1 || floppyDriveCount == 2 ? "A:" : floppyDrive;
  const std::string overwriteSwitch =
      settings::RegReadText(window.platform, "Nemuris", "Settings", "ResFilesCopy", "False") == "False" ? "" : " /-y";
  const std::string exe = BatchPercents(backupName) + ".Exe";
  const std::string comeBack = restoreDrive + "\\ComeBack\\";
  const std::string program = atRestore(destinationFolder) + exe;
  // Attrib is the batch's one outside command. The floppy carries it, and the floppy batch's
  // Path line names the floppy; the plain batch may run after any boot (MS-DOS mode, a start-up
  // disk), so it takes Windows' own from the Windows command folder, under the letter that folder
  // has when the batch runs.
  const std::string attribFolder = floppyDrive.empty() ? atRestore(state.WinFolder + "\\Command") : pathDrive;
  const char* const crlf = text::kCrLf;

  // Each stage: the progress text, one yield, and (where asked) the poll.
  auto stage = [&](int number, bool poll) {
    if (number >= 0) progress.StepBatchProgress(number);
    ui.DoEvents();
    return poll && state.CancelRequested;
  };

  ui.SetPointer(platform::Pointer::Hourglass);
  std::string rule = "Echo      ";
  for (int i = 0; i < 22; ++i) rule += "=-";

  std::string t;
  t += std::string("Echo off") + crlf;
  if (!floppyDrive.empty()) t += "Path=" + pathDrive + "\\" + crlf;
  t += std::string("Cls") + crlf;
  t += rule + crlf;
  t += std::string("Echo      Restoration Batch File of 'Nemuris-no-hako'") + crlf;
  t += "Echo" + std::string(20, ' ') + kBatchCredit + crlf;
  t += rule + crlf;
  // Which backup this is: a restore menu lists several, and a user may start one by hand.
  t += "Echo      Backup" + (IsDateName(backupName) ? " of " + MenuDate(backupName) : std::string()) + ": " + program + crlf;
  t += std::string("Echo:") + crlf;
  t += std::string("Pause") + crlf;
  if (stage(2, true)) return "";

  t += std::string("Cls") + crlf + "Echo:" + crlf;
  Heading(t, 36, "Making a temporary directory...");
  t += std::string("Echo:") + crlf;
  t += restoreDrive + crlf;
  t += "Cd " + restoreDrive + "\\" + crlf;
  t += std::string("Md ComeBack") + crlf;
  t += std::string("Cd ComeBack") + crlf;
  // What an earlier restore left there (it stopped, or the machine went off) must not pass for
  // this backup's files: an old staged copy would be copied over the user's file.
  t += "If exist " + comeBack + "*.ast Del " + comeBack + "*.ast" + crlf;
  t += "If exist " + comeBack + exe + " Del " + comeBack + exe + crlf;
  t += "If exist " + comeBack + "*.kep Del " + comeBack + "*.kep" + crlf;
  t += "If exist " + comeBack + "VERIFIED Del " + comeBack + "VERIFIED" + crlf;
  // A drive the targets need that is not there is named before anything is copied.
  std::vector<std::string> targets;
  std::vector<bool> viaAlias;
  std::string drives;
  targets.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    bool alias = false;
    targets.push_back(atRestore(window.list.Entry(i), &alias));
    viaAlias.push_back(alias);
    const char letter = text::UpperAscii(targets.back().substr(0, 1))[0];
    if (letter != text::UpperAscii(restoreDrive)[0] && drives.find(letter) == std::string::npos) drives += letter;
  }
  for (char d : drives) t += std::string("If not exist ") + d + ":\\NUL goto NoDrive" + d + crlf;
  t += std::string("Echo:") + crlf;
  Heading(t, 58, "Copying the backup file to the temporary directory...");
  // The program is copied from where the backup lies, on its own drive.
  t += "Copy " + program + " " + restoreDrive + "\\Comeback\\" + exe + crlf;
  if (stage(-1, true)) return "";

  // A program that is not there cannot run, and DOS would leave the errorlevel of whatever ran
  // before; the extractor's own exit code says whether every file came out whole.
  t += "If not exist " + comeBack + exe + " goto NoBackup" + crlf;
  t += std::string("Echo:") + crlf;
  t += restoreDrive + "\\ComeBack\\" + exe + crlf;
  t += std::string("If errorlevel 1 goto Broken") + crlf;
  t += std::string("Echo:") + crlf;
  t += "Del " + restoreDrive + "\\ComeBack\\" + exe + crlf;
  t += std::string("Echo:") + crlf;
  Heading(t, 56, "Changing the file attribute of the restoration tip...");
  t += std::string("Echo:") + crlf;
  if (stage(0, true)) return "";

  // Every target goes back to its own drive, not to the restore drive.
  std::string clearing, restoring;
  for (int i = 0; i < n; ++i) {
    const std::string entry = window.list.Entry(i);
    const platform::AttributeQuery q = window.platform.fs.GetAttributes(entry);
    if (!q.ok) {
      platform::ShowBox(ui, &window.form,
                        std::string("次のファイルの属性を読み取れませんでした。") + crlf + entry + crlf + crlf +
                            "バックアップの後に削除または移動された可能性があります。",
                        platform::MessageIcon::Error);
      state.CancelRequested = true;
      return "";
    }
    std::string minus, plus;
    const struct {
      uint32_t bit;
      char letter;
    } flags[] = {{platform::kReadOnly, 'R'}, {platform::kHidden, 'H'}, {platform::kSystem, 'S'}};
    for (const auto& f : flags) {
      if (q.attributes & f.bit) {
        minus += std::string("-") + f.letter + " ";
        plus += std::string("+") + f.letter + " ";
      }
    }
    if (!minus.empty()) {
      clearing += "Attrib " + minus + targets[static_cast<size_t>(i)] + crlf;
      restoring += "Attrib " + plus + targets[static_cast<size_t>(i)] + crlf;
    }
    if (stage(0, true)) return "";
  }
  if (!clearing.empty()) {
    // Without Attrib a read-only, hidden or system target cannot be overwritten: stop before
    // the first copy rather than report a restore that did not happen.
    if (floppyDrive.empty()) t += "Path=" + attribFolder + crlf;
    t += "If not exist " + attribFolder + "\\Attrib.exe goto NoAttrib" + crlf;
  }
  // The program itself readies the targets (see archiver/sfx/sfx_main.c, "Checking a restore"):
  // it clears the attributes a target took after the backup, and sets aside the copy of a target
  // reached through an alias that may now name another file. Afterwards it proves the copies.
  // It runs before Attrib, so that a batch it cannot read stops with every attribute as it was.
  const std::string check = " " + std::to_string(n) + (floppyDrive.empty() ? "" : " " + pathDrive + "\\Autoexec.bat");
  t += "If not exist " + program + " goto NoBackup" + crlf;
  t += program + " /P" + check + crlf;
  t += std::string("If errorlevel 1 goto Stopped") + crlf;
  t += clearing;

  t += std::string("Echo:") + crlf;
  Heading(t, 27, "Starting restoration...");
  t += std::string("Echo:") + crlf;
  // A folder deleted since the backup is made again, one level at a time (Md makes one), and
  // only where it is missing: Md on a folder that is there would print an error. Each folder
  // is named once, before the first file that needs it.
  std::set<std::string> folders;
  int made = 0;
  for (int j = 0; j < n; ++j) {
    const std::string& target = targets[static_cast<size_t>(j)];
    for (size_t at = target.find('\\', 3); at != std::string::npos; at = target.find('\\', at + 1)) {
      const std::string folder = target.substr(0, at);
      if (!folders.insert(text::UpperAscii(folder)).second) continue;
      const std::string label = "Md" + std::to_string(++made);
      t += "If exist " + folder + "\\NUL goto " + label + crlf;
      t += "Md " + folder + crlf;
      t += ":" + label + crlf;
    }
    t += "Copy " + restoreDrive + "\\Comeback\\" + std::to_string(j) + ".ast " + targets[static_cast<size_t>(j)] +
         overwriteSwitch + crlf;
    if (stage(0, true)) return "";
  }

  t += std::string("Echo:") + crlf;
  Heading(t, 74, "Changing the file attribute of the restoration to the initial state...");
  t += std::string("Echo:") + crlf;
  if (stage(0, true)) return "";

  t += restoring;
  // COMMAND.COM's Copy sets no exit code: only this check says whether the files came back.
  // The mark it writes tells its answer from that of a program that knows no check.
  t += "If not exist " + program + " goto Unchecked" + crlf;
  t += program + " /V" + check + crlf;
  t += std::string("If errorlevel 2 goto Unchecked") + crlf;
  t += std::string("If errorlevel 1 goto Incomplete") + crlf;
  t += "If not exist " + comeBack + "VERIFIED goto Unchecked" + crlf;
  t += std::string("Echo:") + crlf;
  Heading(t, 38, "Deleting the temporary directory...");
  t += std::string("Echo:") + crlf;
  t += std::string("Del *.*") + crlf;
  t += std::string("Cd..") + crlf;
  t += std::string("Rd Comeback") + crlf;
  t += std::string("Echo:") + crlf;
  t += std::string("Echo   Restoration completed!") + crlf;
  t += std::string("Echo   Please take out the disk, and restart your machine.") + crlf;
  // Where the batch stops: it says why, and that no file was copied.
  t += std::string("Goto End") + crlf;
  t += std::string(":Incomplete") + crlf;
  t += std::string("Echo   Restoration is incomplete: the files named above did not come back.") + crlf;
  t += std::string("Goto Kept") + crlf;
  t += std::string(":Unchecked") + crlf;
  t += std::string("Echo   Restoration is incomplete: the restored files could not be checked.") + crlf;
  t += std::string(":Kept") + crlf;
  t += "Echo   The backup's copies stay in " + restoreDrive + "\\ComeBack: run this batch again to try once more." +
       crlf;
  t += std::string("Goto End") + crlf;
  t += std::string(":NoBackup") + crlf;
  t += "Echo   The backup file was not found: " + program + crlf;
  t += std::string("Goto Stopped") + crlf;
  if (!clearing.empty()) {
    t += std::string(":NoAttrib") + crlf;
    t += "Echo   Attrib.exe was not found in " + attribFolder + "\\" + crlf;
    t += std::string("Goto Stopped") + crlf;
  }
  for (char d : drives) {
    t += std::string(":NoDrive") + d + crlf;
    t += std::string("Echo   Drive ") + d + ": is not there: the files to restore on it have nowhere to go." + crlf;
    t += std::string("Goto Stopped") + crlf;
  }
  t += std::string(":Broken") + crlf;
  t += std::string("Echo   The backup file could not be extracted (see the message above).") + crlf;
  t += std::string(":Stopped") + crlf;
  t += std::string("Echo   Restoration stopped: no file was copied.") + crlf;
  t += std::string(":End") + crlf;
  // The list the program's check reads; labels, which COMMAND.COM never runs.
  for (int j = 0; j < n; ++j)
    t += ":Target " + std::to_string(j) + (viaAlias[static_cast<size_t>(j)] ? " ~ " : " = ") +
         targets[static_cast<size_t>(j)] + crlf;
  t += std::string("Echo on") + crlf;
  // COMMAND.COM drops what a batch line holds past its command line: such a line would run cut
  // short. The backup run holds every path to DOS's limits first, which keeps every line within
  // it; this stops a batch that would break the rule all the same.
  for (size_t from = 0, at; (at = t.find(crlf, from)) != std::string::npos; from = at + 2) {
    const std::string line = t.substr(from, at - from);
    const auto bytes = window.platform.codec.ToSystem(line);
    if (bytes && bytes->size() <= kDosCommandLineLimit) continue;
    platform::ShowBox(ui, &window.form,
                      std::string("リストアバッチの次の行が DOS のコマンドラインの長さ（") +
                          std::to_string(kDosCommandLineLimit) + " 文字）を超えるため、バッチを作れません。" + crlf +
                          line,
                      platform::MessageIcon::Error);
    state.CancelRequested = true;
    return "";
  }
  stage(1, false);
  // An early return leaves the hourglass to the backup run's clean-up; so does a cancel seen
  // only now, since the run polls the flag itself next.
  if (!state.CancelRequested) ui.SetPointer(platform::Pointer::Default);
  return t;
}

}  // namespace nemuris::backup
