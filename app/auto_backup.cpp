#include "app/auto_backup.h"

#include <memory>

#include "app/startup.h"
#include "backup/backup_run.h"
#include "backup/generations.h"
#include "backup/restore_menu.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "gui/cls_progress_bar.h"
#include "gui/resource_numbers.h"
#include "gui/run_context.h"
#include "list/backup_list.h"
#include "list/list_files.h"
#include "settings/auto_backup_settings.h"

namespace nemuris::app {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::MessageIcon;
using text::kCrLf;

const std::string kStopped = "自動バックアップを中止します。";

platform::FormSpec Build() {
  platform::FormSpec f;
  f.name = "FrmAutoBackup";
  f.caption = "ねむりす 自動バックアップ";
  f.clientWidth = 4425;
  f.clientHeight = 1260;
  f.systemPosition = true;
  f.border = platform::BorderStyle::FixedSingle;
  f.minButton = true;
  f.iconResource = gui::kIconResource;
  f.font = platform::FontSpec{"ＭＳ Ｐゴシック", 9, false, false};

  ControlSpec status = platform::DesignControl("LblStatus", -1, ControlKind::Label, 210, 105, 4005, 225, "");
  f.controls.push_back(status);
  // The list the run works on; never shown.
  ControlSpec list = platform::DesignControl("LstBackUpFiles", -1, ControlKind::ListBox, 210, 105, 4005, 225);
  list.visible = false;
  f.controls.push_back(list);
  // The same progress display as the main window's.
  ControlSpec progress = platform::DesignControl("PicProgress", -1, ControlKind::PictureBox, 210, 420, 4005, 270);
  progress.foreColour = 0x00C00000;
  progress.backColour = platform::kButtonFaceColour;
  progress.font = platform::FontSpec{"ＭＳ Ｐゴシック", 9.75, false, false};
  f.controls.push_back(progress);
  ControlSpec cancel = platform::DesignControl("CmdCancel", -1, ControlKind::Button, 1515, 825, 1395, 330,
                                               "キャンセル(&C)", 0);
  cancel.isCancel = true;
  cancel.isDefault = true;
  f.controls.push_back(cancel);
  return f;
}

// The automatic run's context: the destination is fixed, nothing is asked, and a warning that
// would ask whether to go on stops the run instead (and says so).
class AutoRun : public gui::RunContext {
 public:
  AutoRun(const gui::MainWindow& window, std::string destination, const bool& cancelClicked)
      : RunContext(window), destination_(std::move(destination)), cancelClicked_(cancelClicked) {}

  std::string DestinationText() override { return destination_; }
  bool MakesRestoreFloppy() override { return false; }
  // Between the run's own texts the window says where the backup goes, on its one line: the
  // dated folder whole, the folders in the middle of a long path shortened.
  void ShowStatus(const std::string& text) override {
    platform::Control& label = form("LblStatus");
    if (!text.empty()) {
      label.SetText(text);
      return;
    }
    const std::string head = "バックアップ先： ";
    label.SetText(head + paths::ShortenPathMiddle(destination_, [&](const std::string& path) {
                    return form.TextWidthTwips(head + path) <= label.Width();
                  }));
  }
  void ShowProgressSurface(bool shown) override { form("PicProgress").SetVisible(shown); }
  void ShowWorking(bool) override {}
  // A Cancel clicked during the list check stops only the check; here no confirmation follows
  // to stop the run, so the click is the answer.
  platform::MessageAnswer Confirm(const std::string&, platform::MessageIcon) override {
    return cancelClicked_ ? platform::MessageAnswer::Cancel : platform::MessageAnswer::Ok;
  }
  bool GoOnAnyway(const std::string& warning, const std::string&) override {
    platform::ShowBox(platform.ui, &form, warning + kCrLf + kStopped, MessageIcon::Warning);
    return false;
  }
  void Finished() override {}
  void BrowseDestination() override {}
  void OpenMachineSettings() override {}
  void Ended(bool) override {}
  // Nobody is there to move the products by hand: a failed run removes them.
  bool KeepsUnmovedProducts() override { return false; }

 private:
  std::string destination_;
  const bool& cancelClicked_;
};

int ExitCodeOf(backup::RunOutcome outcome, bool cancelClicked) {
  switch (outcome) {
    case backup::RunOutcome::Completed: return kAutoDone;
    case backup::RunOutcome::NothingToBackUp: return kAutoNothingToBackUp;
    case backup::RunOutcome::DestinationRefused: return kAutoDestinationRefused;
    case backup::RunOutcome::NoRoom: return kAutoNoRoom;
    case backup::RunOutcome::Declined: return kAutoCancelled;
    case backup::RunOutcome::FileFailed: return cancelClicked ? kAutoCancelled : kAutoFileFailed;
  }
  return kAutoFileFailed;
}

std::string WhyKept(const backup::NotRemoved& n) {
  switch (n.why) {
    case backup::KeptBecause::ReadOnly: return "読み取り専用: " + n.file;
    case backup::KeptBecause::InUse: return "ほかのプログラムが使用中: " + n.file;
    case backup::KeptBecause::HalfGone: return "削除の途中で失敗: " + n.file;
  }
  return n.file;
}

// Keeps the newest generations the settings ask for; names each old backup that had to stay,
// with what to do about it. True when an old backup went.
bool Prune(gui::MainWindow& window, const std::string& parent, const std::string& destination, int& code) {
  const backup::Pruning pruning =
      backup::PruneGenerations(window.platform, parent, settings::GenerationsSetting(window.platform), destination);
  const bool deleted = !pruning.deleted.empty();
  if (pruning.notRemoved.empty()) return deleted;
  std::string text = std::string("古いバックアップを削除できませんでした。") + kCrLf;
  bool readOnly = false, inUse = false, halfGone = false;
  for (const backup::NotRemoved& n : pruning.notRemoved) {
    text += "  " + n.folder + kCrLf + "    （" + WhyKept(n) + "）" + kCrLf;
    readOnly |= n.why == backup::KeptBecause::ReadOnly;
    inUse |= n.why == backup::KeptBecause::InUse;
    halfGone |= n.why == backup::KeptBecause::HalfGone;
  }
  if (readOnly || inUse) text += std::string("これらのバックアップはそのまま残してあります。") + kCrLf;
  if (readOnly) text += std::string("不要なら読み取り専用を解除してください。") + kCrLf;
  if (inUse) text += std::string("使用中のプログラムを終了してください。") + kCrLf;
  if (readOnly || inUse) text += std::string("次の自動バックアップで、もう一度削除を試みます。") + kCrLf;
  if (halfGone) {
    text += std::string("途中で失敗したフォルダは、バックアップとして使えません。") + kCrLf +
            "中のファイルを確かめて、手で削除してください。" + kCrLf;
  }
  platform::ShowBox(window.platform.ui, &window.form, text.substr(0, text.size() - 2), MessageIcon::Warning);
  code = kAutoOldNotRemoved;
  return deleted;
}

}  // namespace

const platform::FormSpec& FrmAutoBackupSpec() {
  static const platform::FormSpec form = Build();
  return form;
}

std::optional<std::string> AutoBackupArguments(const std::string& args) {
  const std::string head = text::UpperAscii(args.substr(0, 2));
  if (head != settings::kAutoBackupSwitch || (args.size() > 2 && args[2] != ' ')) return std::nullopt;
  std::string path = args.substr(2);
  const size_t first = path.find_first_not_of(' ');
  path = first == std::string::npos ? "" : path.substr(first, path.find_last_not_of(' ') - first + 1);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return path;
}

int RunAutoBackup(platform::Platform& platform, const std::string& listPath) {
  bool cancelClicked = false;
  SharedState state;
  platform::FormHandlers handlers;
  handlers.click = [&](const std::string& name, int) {
    if (name == "CmdCancel") {
      cancelClicked = true;
      state.CancelRequested = true;
    }
  };
  // The close box is a Cancel; the window goes when the run has cleaned up.
  handlers.queryClose = [&] {
    cancelClicked = true;
    state.CancelRequested = true;
    return !state.BackupRunning;
  };
  std::unique_ptr<platform::Form> form = platform.ui.CreateForm(FrmAutoBackupSpec(), std::move(handlers));
  if (!form) return kAutoNoWindow;
  list::BackupList list((*form)("LstBackUpFiles"));
  gui::clsProgressBar progress;
  gui::MainWindow window{platform, *form, state, list, progress};

  DiscoverSystemFolders(window);
  progress.Target((*form)("PicProgress"));
  // Under /B a second instance ends silently: the user started nothing by hand.
  if (!platform.system.ClaimSingleInstance()) return kAutoAlreadyRunning;
  DiscoverProgramFolder(window);
  // What an earlier run of ours could not clean up, having been stopped half way.
  backup::RemoveArchiverTemporaries(platform.fs, state.TempFolder);
  // The default destination folder of the settings, as start-up proposes it, always with the
  // date: the dated folders are what the automatic backup counts and keeps. Only a backup proven
  // whole makes the day done; anything else there is made again.
  const std::string parent = DefaultDestinationParent(window);
  const std::string name = DateText(platform.system.Today(), true);
  const std::string destination = parent + "\\" + name;
  if (backup::IsWholeBackup(platform, destination)) return kAutoDone;

  if (!platform.archiver.GetVersion()) {
    platform::ShowBox(platform.ui, nullptr, std::string("「Unlha32.dll」が見つかりません。") + kCrLf + kStopped,
                      MessageIcon::Error);
    return kAutoNoArchiver;
  }
  list::ListContext listContext{platform, *form, state, list};
  if (listPath.empty()) {
    list::LoadInitialList(listContext, "");
  } else if (!CanOpenFile(platform.fs, listPath)) {
    platform::ShowBox(platform.ui, nullptr,
                      std::string("次のリストファイルが見つかりません。") + kCrLf + "  " + listPath + kCrLf + kStopped,
                      MessageIcon::Error);
    return kAutoListUnreadable;
  } else if (!list::ReadListFile(listContext, listPath)) {
    return kAutoListUnreadable;  // the reader has said why
  }

  form->Show();
  platform.ui.DoEvents();
  const bool folderWasThere = platform.fs.GetAttributes(destination).ok;
  AutoRun context(window, destination, cancelClicked);
  const backup::RunOutcome outcome = backup::RunBackup(context);
  int code = ExitCodeOf(outcome, cancelClicked);
  // The run checked each move; the day counts as done only when what arrived proves whole.
  if (outcome == backup::RunOutcome::Completed && !backup::IsWholeBackup(platform, destination)) {
    platform::ShowBox(platform.ui, form.get(),
                      std::string("バックアップ先のファイルを確かめたところ、完全ではありませんでした。") + kCrLf +
                          "  " + destination + kCrLf + "今日のバックアップは、次の自動バックアップでやり直します。",
                      MessageIcon::Error);
    code = kAutoFileFailed;
  }
  if (code != kAutoDone) {
    // Nothing half made stays behind: not in today's folder, where it would pass for the day's
    // backup and restore nothing, and not in the temporary folder, where nobody would clear it.
    backup::DiscardUnprovenBackup(platform.fs, destination, !folderWasThere);
    backup::RemoveUnmovedProducts(platform.fs, state.TempFolder, name);
    // A completed run wrote the restore menu with today's backup in it, which is gone now.
    if (outcome == backup::RunOutcome::Completed) backup::WriteRestoreMenu(platform, parent, state.WinFolder);
  } else {
    // The menu is written again once the oldest went: it must not offer them.
    if (Prune(window, parent, destination, code)) {
      const std::string menu = backup::WriteRestoreMenu(platform, parent, state.WinFolder);
      if (!menu.empty()) platform::ShowBox(platform.ui, form.get(), menu, MessageIcon::Warning);
    }
  }
  form->Close();
  return code;
}

}  // namespace nemuris::app
