// The main window as the backup run's context: the destination box TxtBackUpDir, the check box
// chkBatchInFD, the status bar, CmdBackUp over CmdCancel, CmdBrowse and PicProgress of FrmMain;
// every question is put to the user.
#pragma once
#include <functional>

#include "gui/run_context.h"

namespace nemuris::backup {

// What the run needs from the parts of the window built elsewhere.
struct BackupRunHooks {
  // The settings dialog, modal, opened on its machine page (the third tab).
  std::function<void(gui::MainWindow&)> openSettingsOnMachinePage;
  // The destination folder browser.
  std::function<void(gui::MainWindow&)> browseDestination;
};

class MainWindowRun : public gui::RunContext {
 public:
  MainWindowRun(gui::MainWindow& window, BackupRunHooks hooks) : RunContext(window), hooks_(std::move(hooks)) {}

  std::string DestinationText() override;
  bool MakesRestoreFloppy() override;
  void ShowStatus(const std::string& text) override;
  void ShowProgressSurface(bool shown) override;
  void ShowWorking(bool working) override;
  platform::MessageAnswer Confirm(const std::string& text, platform::MessageIcon icon) override;
  bool GoOnAnyway(const std::string& warning, const std::string& question) override;
  void Finished() override;
  void BrowseDestination() override;
  void OpenMachineSettings() override;
  void Ended(bool closeAsked) override;
  bool KeepsUnmovedProducts() override { return true; }

 private:
  BackupRunHooks hooks_;
};

}  // namespace nemuris::backup
