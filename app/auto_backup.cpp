#include "app/auto_backup.h"

#include <memory>

#include "app/startup.h"
#include "backup/backup_run.h"
#include "backup/generations.h"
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
  // The default destination folder of the settings, as start-up proposes it, always with the
  // date: the dated folders are what the automatic backup counts and keeps.
  const std::string parent = DefaultDestinationParent(window);
  const std::string destination = parent + "\\" + DateText(platform.system.Today(), true);
  if (backup::IsCompleteBackup(platform.fs, destination)) return kAutoDone;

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
  AutoRun context(window, destination, cancelClicked);
  const backup::RunOutcome outcome = backup::RunBackup(context);
  int code = ExitCodeOf(outcome, cancelClicked);
  if (outcome == backup::RunOutcome::Completed) {
    const backup::Pruning pruning =
        backup::PruneGenerations(platform.fs, parent, settings::GenerationsSetting(platform), destination);
    if (!pruning.failed.empty()) {
      platform::ShowBox(platform.ui, form.get(),
                        std::string("古いバックアップを削除できませんでした。") + kCrLf + "  " + pruning.failed + kCrLf +
                            "使用中のファイルがないか確かめてください。",
                        MessageIcon::Warning);
      code = kAutoOldNotRemoved;
    }
  }
  form->Close();
  return code;
}

}  // namespace nemuris::app
