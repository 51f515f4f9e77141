#include "app/main_commands.h"

#include "app/filter_path_key.h"
#include "app/frm_about.h"
#include "app/main_window_commands.h"
#include "backup/backup_run.h"
#include "backup/list_validation.h"
#include "list/list_commands.h"
#include "list/list_drops.h"
#include "list/selection_size.h"
#include "settings/frm_settings.h"

namespace nemuris::app {

void RunBackupCommand(MainWindow& window) {
  backup::BackupRunHooks hooks;
  hooks.openSettingsOnMachinePage = [](MainWindow& w) { OpenSettingsOnMachinePage(w, -1); };
  hooks.browseDestination = BrowseDestination;
  backup::RunBackup(window, hooks);
}

void AddFilesCommand(MainWindow& window) { list::AddFilesCommand(window); }
void DeleteFilesCommand(MainWindow& window) { list::DeleteFilesCommand(window); }
void OpenListCommand(MainWindow& window) { list::OpenListCommand(window); }
void ClearListCommand(MainWindow& window) { list::ClearListCommand(window); }
void SystemFilesCommand(MainWindow& window) { list::SystemFilesCommand(window); }
void SelectAllCommand(MainWindow& window) { list::SelectAllCommand(window); }
void RunSaveCommand(MainWindow& window) { list::SaveListCommand(window); }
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

void ShowSelectionSize(MainWindow& window) { list::ShowSelectionSize(window); }
void ShowListPopupMenu(MainWindow& window) { list::ShowListPopupMenu(window); }
void DropOnWindow(MainWindow& window, const std::vector<std::string>& files) { list::DropOnWindow(window, files); }
void DropOnList(MainWindow& window, const std::vector<std::string>& files) { list::DropOnList(window, files); }

void FilterPathKey(MainWindow& window, platform::Control& textBox, char32_t& key) {
  FilterPathKey(textBox, key, window.platform.ui);
}

}  // namespace nemuris::app
