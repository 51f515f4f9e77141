#include "backup/main_window_run.h"

#include "core/text.h"

namespace nemuris::backup {

std::string MainWindowRun::DestinationText() { return form("TxtBackUpDir").Text(); }

bool MainWindowRun::MakesRestoreFloppy() { return form("chkBatchInFD").Value() == 1; }

void MainWindowRun::ShowStatus(const std::string& text) { form("StatusBar").SetPanelText(0, text); }

// The bar lies over the destination box, which has the same size.
void MainWindowRun::ShowProgressSurface(bool shown) {
  platform::Control& bar = form("PicProgress");
  if (shown) {
    const platform::Control& box = form("TxtBackUpDir");
    bar.Move(box.Left(), box.Top(), bar.Width(), bar.Height());
    bar.ZOrderTop();
  }
  bar.SetVisible(shown);
}

// Hiding CmdBackUp uncovers CmdCancel in the same place.
void MainWindowRun::ShowWorking(bool working) {
  form("CmdBackUp").SetVisible(!working);
  if (!working) form("CmdBackUp").ZOrderTop();
  form("CmdBrowse").SetEnabled(!working);
}

platform::MessageAnswer MainWindowRun::Confirm(const std::string& text, platform::MessageIcon icon) {
  return platform::ShowBox(platform.ui, &form, text, icon, platform::MessageButtons::OkCancel);
}

bool MainWindowRun::GoOnAnyway(const std::string& warning, const std::string& question) {
  return platform::ShowBox(platform.ui, &form, warning + text::kCrLf + question, platform::MessageIcon::Warning,
                           platform::MessageButtons::YesNo, 1) == platform::MessageAnswer::Yes;
}

void MainWindowRun::Finished() { platform::ShowBox(platform.ui, &form, "バックアップ終了。", platform::MessageIcon::Information); }

void MainWindowRun::BrowseDestination() {
  if (hooks_.browseDestination) hooks_.browseDestination(*this);
}

void MainWindowRun::OpenMachineSettings() {
  if (hooks_.openSettingsOnMachinePage) hooks_.openSettingsOnMachinePage(*this);
}

void MainWindowRun::Ended(bool closeAsked) {
  if (closeAsked && form.RequestClose()) return;
  gui::SelectDestinationText(*this, true);
}

}  // namespace nemuris::backup
