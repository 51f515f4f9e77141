#include "app/pending_commands.h"

#include "app/filter_path_key.h"
#include "app/frm_about.h"
#include "app/main_window_commands.h"
#include "backup/backup_run.h"
#include "backup/list_validation.h"
#include "settings/frm_settings.h"

namespace nemuris::app {
namespace {

void NotAvailableYet(MainWindow& window) { window.platform.ui.Beep(); }

}  // namespace

void RunBackupCommand(MainWindow& window) {
  backup::BackupRunHooks hooks;
  hooks.openSettingsOnMachinePage = [](MainWindow& w) { OpenSettingsOnMachinePage(w, -1); };
  hooks.browseDestination = BrowseDestination;
  backup::RunBackup(window, hooks);
}
void AddFilesCommand(MainWindow& window) { NotAvailableYet(window); }
void DeleteFilesCommand(MainWindow& window) { NotAvailableYet(window); }
void OpenListCommand(MainWindow& window) { NotAvailableYet(window); }
void ClearListCommand(MainWindow& window) { NotAvailableYet(window); }
void SystemFilesCommand(MainWindow& window) { NotAvailableYet(window); }
void SelectAllCommand(MainWindow& window) { NotAvailableYet(window); }
void RunSaveCommand(MainWindow&) {}
void ListValidationCommand(MainWindow& window) { backup::RunListValidation(window); }
void OpenSettingsCommand(MainWindow& window) { settings::ShowSettingsDialog(window); }
void OpenSettingsOnMachinePage(MainWindow& window, int optMachineIndex) {
  if (optMachineIndex < 0) {
    settings::ShowSettingsOnMachinePage(window);
  } else {
    settings::ShowSettingsOnMachinePage(window, optMachineIndex);
  }
}
void AboutCommand(MainWindow& window) { ShowAboutBox(window); }
void BrowseDestinationCommand(MainWindow& window) { BrowseDestination(window); }

void ShowSelectionSize(MainWindow&) {}
void ShowListPopupMenu(MainWindow&) {}
void DropOnWindow(MainWindow&, const std::vector<std::string>&) {}
void DropOnList(MainWindow&, const std::vector<std::string>&) {}
void FilterPathKey(MainWindow& window, platform::Control& textBox, char32_t& key) {
  FilterPathKey(textBox, key, window.platform.ui);
}

}  // namespace nemuris::app
