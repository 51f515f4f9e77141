#include "app/main_commands.h"

#include "gui/filter_path_key.h"
#include "app/frm_about.h"
#include "app/main_window_commands.h"
#include "backup/backup_run.h"
#include "backup/list_validation.h"
#include "list/list_commands.h"
#include "list/list_drops.h"
#include "list/selection_size.h"
#include "settings/frm_settings.h"

namespace nemuris::app {

void RunBackupCommand(gui::MainWindow& window) {
  backup::BackupRunHooks hooks;
  hooks.openSettingsOnMachinePage = [](gui::MainWindow& w) { OpenSettingsOnMachinePage(w, -1); };
  hooks.browseDestination = BrowseDestination;
  backup::RunBackup(window, hooks);
}

void AddFilesCommand(gui::MainWindow& window) { list::AddFilesCommand(window); }
void DeleteFilesCommand(gui::MainWindow& window) { list::DeleteFilesCommand(window); }
void OpenListCommand(gui::MainWindow& window) { list::OpenListCommand(window); }
void ClearListCommand(gui::MainWindow& window) { list::ClearListCommand(window); }
void SystemFilesCommand(gui::MainWindow& window) { list::SystemFilesCommand(window); }
void SelectAllCommand(gui::MainWindow& window) { list::SelectAllCommand(window); }
void RunSaveCommand(gui::MainWindow& window) { list::SaveListCommand(window); }
void ListValidationCommand(gui::MainWindow& window) { backup::RunListValidation(window); }
void OpenSettingsCommand(gui::MainWindow& window) { settings::ShowSettingsDialog(window); }

void OpenSettingsOnMachinePage(gui::MainWindow& window, int optMachineIndex) {
  if (optMachineIndex < 0) {
    settings::ShowSettingsOnMachinePage(window);
  } else {
    settings::ShowSettingsOnMachinePage(window, optMachineIndex);
  }
}

void AboutCommand(gui::MainWindow& window) { ShowAboutBox(window); }
void BrowseDestinationCommand(gui::MainWindow& window) { BrowseDestination(window); }

void ShowSelectionSize(gui::MainWindow& window) { list::ShowSelectionSize(window); }
void ShowListPopupMenu(gui::MainWindow& window) { list::ShowListPopupMenu(window); }
void DropOnWindow(gui::MainWindow& window, const std::vector<std::string>& files) { list::DropOnWindow(window, files); }
void DropOnList(gui::MainWindow& window, const std::vector<std::string>& files) { list::DropOnList(window, files); }

void FilterPathKey(gui::MainWindow& window, platform::Control& textBox, char32_t& key) {
  gui::FilterPathKey(textBox, key, window.platform.ui);
}

}  // namespace nemuris::app
