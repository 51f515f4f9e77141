#include "backup/backup_run.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "backup/dos_paths.h"
#include "backup/main_window_run.h"
#include "backup/list_validation.h"
#include "backup/generations.h"
#include "backup/restore_batch.h"
#include "backup/restore_menu.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "list/list_files.h"
#include "settings/mod_regist.h"

namespace nemuris::backup {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using text::kCrLf;

const std::string kApplication = "Nemuris";

// A size as the user reads it: "2,406 バイト", and "0 バイト" for nothing.
std::string Bytes(int64_t n) { return (n == 0 ? std::string("0") : numbers::FormatGrouped(n)) + " バイト"; }

std::string WithoutOneTrailingBackslash(const std::string& s) {
  return text::EndsWith(s, "\\") ? s.substr(0, s.size() - 1) : s;
}

// A staged copy's name: a list index in decimal and ".ast" (in any letter case, as the file
// system may spell it back).
bool IsStagedCopyName(const std::string& name) {
  if (name.size() < 5) return false;
  const size_t dot = name.size() - 4;
  for (size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return text::UpperAscii(name.substr(dot)) == ".AST";
}

// One run's own state; nothing of it carries over to the next run.
class Run {
 public:
  explicit Run(gui::RunContext& w) : w_(w), p_(w.platform), s_(w.state) {}

  RunOutcome Execute() {
    Body();
    CleanUp();
    return outcome_;
  }

 private:
  // Each step returns false when the run must go to the clean-up.
  // outcome_ names the kind of end for the step that stops the run.
  void Body() {
    Start();
    outcome_ = RunOutcome::DestinationRefused;
    if (!CheckDestinationText()) return;
    outcome_ = RunOutcome::Declined;
    if (!ValidateAndConfirm()) return;
    EnterWorkingState();
    outcome_ = RunOutcome::DestinationRefused;
    if (!RefuseCdRom()) return;
    outcome_ = RunOutcome::Declined;
    if (w_.MakesRestoreFloppy() && !FloppyChecks()) return;
    outcome_ = RunOutcome::DestinationRefused;
    if (!CheckRestorePaths()) return;
    outcome_ = RunOutcome::FileFailed;
    if (!Stage()) return;
    if (!Archive()) return;
    if (!CheckCapacity()) return;
    if (!WriteListCopy()) return;
    if (!WriteBatch()) return;
    if (!Move()) return;
    outcome_ = RunOutcome::Completed;
    UpdateRestoreMenu();
    Succeed();
  }

  void Start() {
    s_.CancelRequested = false;
    s_.BackupRunning = true;
    // The list must not change under the run, and no second run may start while it yields.
    s_.LongOperationRunning = true;
    w_.ShowStatus("エラーチェック...");
    // The dummy makes sure the deletion has something to find, then every staged copy goes.
    p_.fs.WriteWholeFile(Temp("0.ast"), kCrLf);
    DeleteStagedCopies();
  }

  // Only the run's own staged copies go, each by its long name. The system's search for *.ast
  // matches short aliases too (keep.astx is KEEP~1.AST on a FAT volume and on NT with short
  // names), and deleting by that pattern would take other programs' files in the folder.
  void DeleteStagedCopies() {
    for (const platform::DirEntry& e : p_.fs.Find(Temp("*.ast"), platform::kHidden | platform::kSystem)) {
      if ((e.attributes & platform::kDirectory) == 0 && IsStagedCopyName(e.name)) p_.fs.DeleteFile(Temp(e.name));
    }
  }

  bool CheckDestinationText() {
    const std::string destination = w_.DestinationText();
    const std::string folder = WithoutOneTrailingBackslash(destination);
    const std::string name = paths::PathFilePart(folder);
    const char* refusal = nullptr;
    if (destination.empty()) {
      refusal = "バックアップ先を指定してください。";
    } else if (text::CharAt(destination, 1) != ":") {
      refusal = "ドライブ名から指定してください。\r\n(「X:\\--」 の形)";
    } else if (destination == s_.SysDrive || destination == s_.SysDrive + "\\" || name.empty()) {
      // A drive's root (any drive) would leave the backup without a name: ".exe", ".bat".
      refusal = "バックアップ先はルートディレクトリ以外を指定してください。";
    }
    // Windows drops a trailing dot or blank from a folder name, and DOS cannot name such a
    // backup ("20000803..Exe"): the backup would not restore.
    if (refusal == nullptr && (text::EndsWith(name, ".") || text::EndsWith(name, " "))) {
      refusal = "バックアップ先のフォルダ名の最後にピリオドや空白は使えません。";
    }
    // The longest path the run makes is <folder>\<name>.baklst, in the temporary folder and in
    // the destination. The A functions take MAX_PATH bytes of the code page (a kanji is two):
    // past that the archiver or the move would fail.
    const size_t longestFolder = std::max(SystemBytes(folder), SystemBytes(s_.TempFolder));
    if (refusal == nullptr && longestFolder + SystemBytes(name) + 8 > 259) {
      refusal = "バックアップ先のパスが長すぎます。\r\n短いフォルダを指定してください。";
    }
    if (refusal == nullptr) return RefuseFileInTheWay(folder);
    Tell(refusal, MessageIcon::Error);
    Browse();
    return false;
  }

  // A file where the destination needs a folder would end the run at the move, after all the
  // work, as a bare cancel; it is named here before anything is made.
  bool RefuseFileInTheWay(const std::string& folder) {
    for (size_t at = folder.find('\\', 3);; at = folder.find('\\', at + 1)) {
      const std::string part = folder.substr(0, at);
      const platform::AttributeQuery q = [&] {
        platform::QuietDriveProbe quiet(p_.system);  // the destination may be a floppy
        return p_.fs.GetAttributes(part);
      }();
      if (q.ok && (q.attributes & platform::kDirectory) == 0) {
        Tell(std::string("バックアップ先のフォルダと同じ名前のファイルがあるため、フォルダを作れません。") + kCrLf +
                 "  " + part + kCrLf + "別のバックアップ先を指定してください。",
             MessageIcon::Error);
        Browse();
        return false;
      }
      if (at == std::string::npos) return true;
    }
  }

  bool ValidateAndConfirm() {
    ListValidation(w_);  // it hands LongOperationRunning back as it found it
    const int n = w_.list.Count();
    if (n == 0) {
      Tell("バックアップするファイルを指定してください。", MessageIcon::Error);
      outcome_ = RunOutcome::NothingToBackUp;
      return false;
    }
    w_.ShowStatus("");
    if (w_.Confirm(std::string("安全かつ正確にバックアップするために") + kCrLf +
                "この先の作業は すべてのプログラムを終了させてから行ってください。" + kCrLf +
                "準備ができたら [OK] をクリックしてください。",
            MessageIcon::Warning) != MessageAnswer::Ok) {
      return false;
    }
    const std::string destination = w_.DestinationText();
    BackupFolder_ = WithoutOneTrailingBackslash(destination);
    return w_.Confirm("リスト中の " + std::to_string(n) + "個のファイルを" + kCrLf + "  " + BackupFolder_ + kCrLf +
                   "にバックアップします。よろしいですか。",
               MessageIcon::Question) == MessageAnswer::Ok;
  }

  void EnterWorkingState() {
    p_.ui.SetPointer(platform::Pointer::Hourglass);
    w_.ShowWorking(true);
    p_.ui.DoEvents();
    w_.progress.MaxValue(w_.list.Count() + 6);
    w_.progress.Infomation(true);
    w_.ShowProgressSurface(true);
  }

  bool RefuseCdRom() {
    const std::string root = text::CharLeft(BackupFolder_, 3);
    const uint32_t type = p_.system.DriveTypeOf(root);
    if (type == platform::kDriveCdRom) {
      Tell("CD-ROMドライブにはバックアップできません。", MessageIcon::Error);
    } else if (type == platform::kDriveNoRootDir) {
      // Otherwise the run would stage and pack everything and then call it a full disk.
      Tell("バックアップ先のドライブ " + text::CharLeft(root, 2) + " が見つかりません。" + kCrLf +
               "ドライブ名を確かめてください。",
           MessageIcon::Error);
    } else {
      return true;
    }
    Browse();
    return false;
  }

  // Every path the batch names must be reachable when it runs, before anything is made: a drive
  // the restore floppy's boot leaves without a letter is refused; a name DOS cannot open and
  // that has no short alias is asked about, No being the default.
  bool CheckRestorePaths() {
    const RestoreMachine machine = RestoreMachineOf(p_.system, FloppyDrive_, FloppyDriveCount_);
    // The destination is its parent folder and the backup's name, which names the program too.
    std::vector<std::string> named = {s_.SysDrive + "\\", paths::PathFolderPart(BackupFolder_)};
    for (int i = 0; i < w_.list.Count(); ++i) named.push_back(w_.list.Entry(i));
    std::string onFloppy, pastZ, unreadable;
    for (const auto& path : named) {
      char moved = 0;
      const DriveAtRestore how = LetterAtRestore(path.empty() ? '\0' : path[0], machine, &moved);
      if (how == DriveAtRestore::kOnFloppy) onFloppy += "  " + path + kCrLf;
      if (how == DriveAtRestore::kPastZ) pastZ += "  " + path + kCrLf;
      if (!DosSpelling(p_.fs, p_.codec, path)) unreadable += "  " + path + kCrLf;
    }
    const std::string name = paths::PathFilePart(BackupFolder_);
    if (!IsDosName(p_.codec, name + ".Exe")) unreadable += "  " + BackupFolder_ + "\\" + name + ".exe" + kCrLf;
    // DOS's limits hold for the paths as the batch writes them: by their aliases (a letter that
    // moves keeps the length). The program lies in the backup folder; the plain batch also names
    // Windows' Attrib in the Windows command folder.
    std::vector<std::pair<std::string, std::string>> written;  // as listed, as the batch writes it
    const std::string parent = paths::PathFolderPart(BackupFolder_);
    written.push_back({BackupFolder_ + "\\" + name + ".exe",
                       DosSpelling(p_.fs, p_.codec, parent).value_or(parent) + name + "\\" + name + ".Exe"});
    if (FloppyDrive_.empty()) {
      const std::string attrib = s_.WinFolder + "\\Command\\Attrib.exe";
      written.push_back({attrib, DosSpelling(p_.fs, p_.codec, attrib).value_or(attrib)});
    }
    for (int i = 0; i < w_.list.Count(); ++i) {
      const std::string entry = w_.list.Entry(i);
      written.push_back({entry, DosSpelling(p_.fs, p_.codec, entry).value_or(entry)});
    }
    std::string tooLong;
    for (const auto& [listed, spelled] : written) {
      const auto size = MeasureDosPath(p_.codec, spelled, false);
      if (!size || size->Fits()) continue;
      tooLong += "  " + listed + kCrLf + "    （" + (listed == spelled ? "" : spelled + "、") + "フォルダ部分 " +
                 std::to_string(size->folderPart) + " バイト、全体 " + std::to_string(size->whole) + " バイト）" +
                 kCrLf;
    }
    if (!onFloppy.empty() || !pastZ.empty() || !tooLong.empty()) {
      std::string text;
      if (!onFloppy.empty()) {
        text += std::string("次のファイルやフォルダはリストアフロッピーのドライブにあり、") + kCrLf +
                "フロッピーから起動したときには元に戻せません。" + kCrLf + onFloppy;
      }
      if (!pastZ.empty()) {
        text += std::string("次のファイルやフォルダのドライブは、フロッピーから起動したときに") + kCrLf +
                "Z: より後のドライブ名になるため使えません。" + kCrLf + pastZ;
      }
      if (!tooLong.empty()) {
        text += std::string("次のファイルはパスが DOS には長すぎるため、") + kCrLf +
                "リストアバッチで元に戻せません。" + kCrLf + "（DOS のパスは、ドライブ名の後のフォルダ部分が" + kCrLf +
                std::to_string(kDosFolderPartLimit) + " バイトまで、全体が " + std::to_string(kDosPathLimit) +
                " バイトまでです。" + kCrLf + "全角文字は 2 バイトに数えます。）" + kCrLf + tooLong +
                "浅いフォルダに移すか、リストから外してください。" + kCrLf;
      }
      Tell(text + "バックアップを中止します。", MessageIcon::Error);
      return false;
    }
    if (unreadable.empty()) return true;
    return w_.GoOnAnyway(std::string("次の名前は DOS では読めません（空白や、半角 8 文字を超える名前、") + kCrLf +
                             "拡張子が半角 3 文字を超える名前、DOS で使えない文字を含む名前）。" + kCrLf +
                             "短い名前（8.3 形式の別名）もまだないため、リストアバッチはこれらを" + kCrLf +
                             "元に戻せません。" + kCrLf + kCrLf + unreadable,
                         "このままバックアップしますか。");
  }

  bool FloppyChecks() {
    MakeRestoreFloppy_ = true;
    const int machine = static_cast<int>(numbers::ReadNumber(Setting("Machine", "Machine", "0")));
    if (machine == 0) {
      Tell(std::string("機種設定がされていません。") + kCrLf + "今すぐ行ってください。", MessageIcon::Error);
      OpenSettings();
      return false;
    }
    FloppyDriveCount_ = machine == 2 ? static_cast<int>(numbers::ReadNumber(Setting("Machine", "FDDriveCount", "1"))) : 0;
    for (;;) {
      FloppyDrive_ = machine == 1 ? "a:" : Setting("Machine", "FDDrive", "err") + ":";
      // A drive is a letter: "?" or a digit is no more a drive than a missing setting.
      const char letter = FloppyDrive_.size() == 2 ? FloppyDrive_[0] : '\0';
      const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
      if (FloppyDrive_ == "err:" || !isLetter) {
        Tell(std::string("フロッピーディスドライブが設定がされていません。") + kCrLf + "今すぐ行ってください。",
             MessageIcon::Error);
        OpenSettings();
        return false;
      }
      const int probe = ProbeFloppy(p_.system, p_.fs, FloppyDrive_ + "\\");
      if (probe == 0) break;
      const char* prompt = probe == 1 ? "フロッピーディスクをセットして [OK] を押してください。"
                                      : "フォーマット済みのディスクを挿入して [OK] を押してください。";
      if (Ask(prompt, MessageIcon::Error) != MessageAnswer::Ok) return false;
    }
    while (!FloppyHasCommandCom()) {
      if (Ask(std::string("システムファイルをコピーしたフロッピーディスクを使用してください。") + kCrLf + kCrLf +
                  "※ システムファイルのコピーの仕方についてはヘルプを参照ください。",
              MessageIcon::Error) != MessageAnswer::Ok) {
        return false;
      }
    }
    return true;
  }

  bool FloppyHasCommandCom() {
    platform::QuietDriveProbe quiet(p_.system);
    return CanOpenFile(p_.fs, FloppyDrive_ + "\\Command.com");
  }

  bool Stage() {
    w_.progress.Plus(0, "バックアップ準備中...");
    const int n = w_.list.Count();
    const std::string systemDat = s_.WinFolder + "\\System.dat", userDat = s_.WinFolder + "\\User.dat";
    for (int i = 0; i < n; ++i) {
      if (s_.CancelRequested) return false;
      const std::string entry = w_.list.Entry(i);
      std::string source = entry;
      // The registry files are locked while Windows runs; their stand-by copies are staged.
      if (entry == systemDat && CanOpenFile(p_.fs, s_.WinFolder + "\\System.da0")) source = s_.WinFolder + "\\System.da0";
      if (entry == userDat && CanOpenFile(p_.fs, s_.WinFolder + "\\User.da0")) source = s_.WinFolder + "\\User.da0";
      const std::string staged = Temp(std::to_string(i) + ".ast");
      if (!p_.fs.CopyFileWithAttributes(source, staged)) {
        Tell(std::string("次のファイルを一時フォルダにコピーできませんでした。") + kCrLf + source + kCrLf +
                 "バックアップを中止します。",
             MessageIcon::Error);
        return false;
      }
      if (!ClearAttributes(staged)) return false;
      p_.ui.DoEvents();
      if (s_.CancelRequested) return false;
      w_.progress.Plus(1, "一時フォルダにコピー中...");
    }
    if (MakeRestoreFloppy_) {
      const std::string attrib = s_.WinFolder + "\\Command\\Attrib.exe";
      if (!p_.fs.CopyFileWithAttributes(attrib, Temp("Attrib.exe"))) {
        Tell(std::string("次のファイルを一時フォルダにコピーできませんでした。") + kCrLf + attrib + kCrLf +
                 "バックアップを中止します。",
             MessageIcon::Error);
        return false;
      }
    }
    BackupName_ = paths::PathFilePart(BackupFolder_);
    return true;
  }

  // Read-only, hidden and system go from the staged copy, in this order, each where it is set.
  bool ClearAttributes(const std::string& staged) {
    const auto q = p_.fs.GetAttributes(staged);
    bool ok = q.ok;
    uint32_t a = q.attributes;
    for (uint32_t bit : {platform::kReadOnly, platform::kHidden, platform::kSystem}) {
      if (ok && (a & bit)) {
        a &= ~bit;
        ok = p_.fs.SetAttributes(staged, a);
      }
    }
    if (!ok) {
      Tell(std::string("一時フォルダのファイルの属性を変更できませんでした。") + kCrLf + staged + kCrLf +
               "バックアップを中止します。",
           MessageIcon::Error);
    }
    return ok;
  }

  bool Archive() {
    w_.progress.Plus(0, "圧縮中...");
    const std::string lzh = Temp(BackupName_ + ".lzh");
    if (!Unlha("a " + ArchiverArgument(lzh) + " " + ArchiverArgument(Temp("*.ast")))) return false;
    w_.progress.Plus(1, "自己解凍書庫に変換中...");
    if (s_.CancelRequested) return false;
    return Unlha("s -gu1 " + ArchiverArgument(lzh) + " " + ArchiverArgument(s_.TempFolder + "\\") + " -gr" +
                 ArchiverArgument(BackupName_ + ".exe"));
  }

  bool Unlha(const std::string& commandLine) {
    const auto bytes = p_.codec.ToSystem(commandLine);
    if (!bytes) {
      Tell(std::string("一時フォルダの名前にシステムで使えない文字が含まれています。") + kCrLf + s_.TempFolder,
           MessageIcon::Error);
      return false;
    }
    if (p_.archiver.Run(w_.form.Handle(), *bytes) != 0) {
      s_.CancelRequested = true;
      return false;
    }
    return true;
  }

  bool CheckCapacity() {
    w_.progress.Plus(1, "容量チェック中...");
    if (s_.CancelRequested) return false;
    const auto length = p_.fs.FileLength(Temp(BackupName_ + ".exe"));
    if (!length) {
      Tell(std::string("自己解凍書庫が作成されませんでした。") + kCrLf + "バックアップを中止します。", MessageIcon::Error);
      return false;
    }
    const int64_t free = FreeBytesOnDrive(p_.system, text::CharLeft(BackupFolder_, 2) + "\\");
    if (free >= 0 && *length < free) return true;
    outcome_ = RunOutcome::NoRoom;
    Tell(std::string("ディスクの空き容量が足りません。") + kCrLf + "バックアップを中止します。", MessageIcon::Warning);
    return false;
  }

  bool WriteListCopy() {
    w_.progress.Plus(1, "リストファイル作成中...");
    list::ListContext context{p_, w_.form, s_, w_.list};
    return static_cast<bool>(list::WriteListFile(context, Temp(BackupName_ + ".baklst")));
  }

  bool WriteBatch() {
    w_.progress.Plus(1, "バッチファイル作成中...(要時間)");
    const std::string batch =
        BuildRestoreBatch(w_, BackupFolder_ + "\\", BackupName_, FloppyDrive_, FloppyDriveCount_) + kCrLf;
    const auto bytes = p_.codec.ToSystem(batch);
    const std::string path = Temp(MakeRestoreFloppy_ ? "Autoexec.bat" : BackupName_ + ".bat");
    if (!bytes || !p_.fs.WriteWholeFile(path, *bytes)) {
      Tell(std::string("リストアバッチファイルを作成できませんでした。") + kCrLf + path + kCrLf +
               (bytes ? "" : "ファイル名にシステムで使えない文字が含まれています。"),
           MessageIcon::Error);
      return false;
    }
    w_.progress.Plus(1, "バックアップ中...");
    return !s_.CancelRequested;
  }

  bool Move() {
    const std::string name = BackupName_;
    if (!MakeRestoreFloppy_) {
      return ShellMove({Temp(name + ".exe"), Temp(name + ".bat"), Temp(name + ".baklst")}, BackupFolder_);
    }
    return ShellMove({Temp(name + ".exe"), Temp(name + ".baklst")}, BackupFolder_) &&
           ShellMove({Temp("Autoexec.bat"), Temp("Attrib.exe")}, FloppyDrive_ + "\\");
  }

  bool ShellMove(const std::vector<std::string>& files, const std::string& folder) {
    std::vector<std::optional<int64_t>> lengths, earlier;
    auto target = [&](const std::string& file) {
      const std::string name = paths::PathFilePart(file);
      return text::EndsWith(folder, "\\") ? folder + name : folder + "\\" + name;
    };
    for (const auto& f : files) {
      lengths.push_back(p_.fs.FileLength(f));
      earlier.push_back(p_.fs.FileLength(target(f)));
    }
    if (p_.shell.MoveFiles(w_.form.Handle(), files, folder) != 0) {
      s_.CancelRequested = true;
      return false;
    }
    // The shell's answer is not proof: Wine's answers 0 after a move across drives that failed
    // for lack of room (a 0-byte target, the source kept), and a real one can be stopped half
    // way. Each file must be at its destination with the length it had, and gone from here.
    const std::string drive = text::CharLeft(folder, 2);
    std::string missing;
    int64_t needed = 0;
    // Whether every file that did not arrive left an earlier file of its name as it was: the
    // shell's replace question answered No, which freeing space would not mend.
    bool notReplaced = true;
    for (size_t i = 0; i < files.size(); ++i) {
      const auto there = p_.fs.FileLength(target(files[i]));
      if (lengths[i] && there == lengths[i] && !p_.fs.FileLength(files[i])) continue;
      missing += "  " + paths::PathFilePart(files[i]) + "（" + Bytes(lengths[i].value_or(0)) + "）" + kCrLf;
      needed += lengths[i].value_or(0);
      notReplaced = notReplaced && earlier[i].value_or(0) > 0 && there == earlier[i];
    }
    if (missing.empty()) return true;
    const int64_t free = FreeBytesOnDrive(p_.system, drive + "\\");
    Tell("次のファイルを " + drive + " に移せませんでした。" + kCrLf + missing + kCrLf + "必要な空き容量: " +
             Bytes(needed) + kCrLf + (free >= 0 ? drive + " の今の空き容量: " + Bytes(free) + kCrLf : std::string()) +
             kCrLf +
             (w_.KeepsUnmovedProducts()
                  ? std::string("ファイルは次の一時フォルダに残っています。") + kCrLf + "  " + s_.TempFolder + kCrLf +
                        (notReplaced ? std::string("同じ名前の前のファイルが残っています。置き換えてよいか確かめてから、")
                               : std::string("空き容量を確保してから、")) +
                        kCrLf + "もう一度バックアップしてください。"
                  : std::string("空き容量を確保してください。") + kCrLf + "今日のバックアップは、次の自動バックアップでやり直します。"),
         MessageIcon::Error);
    return false;
  }

  // A dated plain backup joins the restore menu of its parent folder. The backup itself is
  // whole whatever happens here; a menu that could not be written is said, not a failure.
  void UpdateRestoreMenu() {
    if (MakeRestoreFloppy_ || !IsDateName(BackupName_)) return;
    const std::string parent = WithoutOneTrailingBackslash(paths::PathFolderPart(BackupFolder_));
    if (parent.size() < 2) return;
    const std::string failure = WriteRestoreMenu(p_, parent, s_.WinFolder);
    if (!failure.empty()) Tell(failure, MessageIcon::Warning);
  }

  void Succeed() {
    w_.progress.Plus(1, "バックアップ終了");
    w_.Finished();
  }

  // Every way out of the run comes through here.
  void CleanUp() {
    if (s_.CancelRequested) {
      Tell("キャンセルされました。", MessageIcon::Warning);
      s_.CancelRequested = false;
    }
    if (CanOpenFile(p_.fs, Temp("0.ast"))) DeleteStagedCopies();
    if (CanOpenFile(p_.fs, Temp(BackupName_ + ".lzh"))) p_.fs.DeleteFile(Temp(BackupName_ + ".lzh"));
    p_.ui.SetPointer(platform::Pointer::Default);
    w_.ShowStatus("");
    w_.ShowProgressSurface(false);
    w_.progress.Unload();
    w_.ShowWorking(false);
    s_.BackupRunning = false;
    s_.LongOperationRunning = false;
    w_.Ended(numbers::ReadNumber(Setting("Settings", "AfterBackup", "0")) == 1);
  }

  std::string Temp(const std::string& name) const { return s_.TempFolder + "\\" + name; }
  // Length in the system code page; a text the code page cannot hold counts its UTF-8 bytes,
  // never fewer (the run refuses such names later, by name).
  size_t SystemBytes(const std::string& utf8) {
    const auto bytes = p_.codec.ToSystem(utf8);
    return bytes ? bytes->size() : utf8.size();
  }
  std::string Setting(const std::string& section, const std::string& value, const std::string& fallback) {
    return settings::RegReadText(p_, kApplication, section, value, fallback);
  }
  void Tell(const std::string& text, MessageIcon icon) { platform::ShowBox(p_.ui, &w_.form, text, icon); }
  MessageAnswer Ask(const std::string& text, MessageIcon icon) {
    return platform::ShowBox(p_.ui, &w_.form, text, icon, MessageButtons::OkCancel);
  }
  void Browse() { w_.BrowseDestination(); }
  void OpenSettings() { w_.OpenMachineSettings(); }

  gui::RunContext& w_;
  RunOutcome outcome_ = RunOutcome::Declined;
  platform::Platform& p_;
  SharedState& s_;
  bool MakeRestoreFloppy_ = false;
  std::string BackupFolder_;
  std::string BackupName_;
  std::string FloppyDrive_;
  int FloppyDriveCount_ = 0;
};

}  // namespace

void RunBackup(gui::MainWindow& window, const BackupRunHooks& hooks) {
  if (window.state.BackupRunning || window.state.LongOperationRunning) {
    window.platform.ui.Beep();
    return;
  }
  MainWindowRun context(window, hooks);
  RunBackup(context);
}

RunOutcome RunBackup(gui::RunContext& context) { return Run(context).Execute(); }

int64_t FreeBytesOnDrive(platform::System& system, const std::string& root) {
  const auto space = [&] {
    platform::QuietDriveProbe quiet(system);  // the destination may be a floppy
    return system.FreeSpaceOf(root);
  }();
  if (!space) return -1;
  return static_cast<int64_t>(space->sectorsPerCluster) * space->bytesPerSector * space->freeClusters;
}

int ProbeFloppy(platform::System& system, platform::FileSystem& fs, const std::string& root) {
  const auto q = [&] {
    platform::QuietDriveProbe quiet(system);
    return fs.GetAttributes(root);
  }();
  if (q.ok) return 0;
  if (q.lastError == 21) return 1;  // drive not ready: no disk
  if (q.lastError == 31) return 2;  // general failure: not formatted
  return 0;
}

std::string ArchiverArgument(const std::string& argument) {
  return argument.find(' ') == std::string::npos ? argument : "\"" + argument + "\"";
}

}  // namespace nemuris::backup
