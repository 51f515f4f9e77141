#include "app/pending_commands.h"

namespace nemuris::app {
namespace {

void NotAvailableYet(MainWindow& window) { window.platform.ui.Beep(); }

}  // namespace

void RunBackupCommand(MainWindow& window) { NotAvailableYet(window); }
void AddFilesCommand(MainWindow& window) { NotAvailableYet(window); }
void DeleteFilesCommand(MainWindow& window) { NotAvailableYet(window); }
void OpenListCommand(MainWindow& window) { NotAvailableYet(window); }
void ClearListCommand(MainWindow& window) { NotAvailableYet(window); }
void SystemFilesCommand(MainWindow& window) { NotAvailableYet(window); }
void SelectAllCommand(MainWindow& window) { NotAvailableYet(window); }
void RunSaveCommand(MainWindow&) {}
void ListValidationCommand(MainWindow& window) { NotAvailableYet(window); }
void OpenSettingsCommand(MainWindow& window) { NotAvailableYet(window); }
void OpenSettingsOnMachinePage(MainWindow&, int) {}
void HelpCommand(MainWindow& window) { NotAvailableYet(window); }
void AboutCommand(MainWindow& window) { NotAvailableYet(window); }
void BrowseDestinationCommand(MainWindow& window) { NotAvailableYet(window); }

void ShowSelectionSize(MainWindow&) {}
void ShowListPopupMenu(MainWindow&) {}
void DropOnWindow(MainWindow&, const std::vector<std::string>&) {}
void DropOnList(MainWindow&, const std::vector<std::string>&) {}
void FilterPathKey(MainWindow&, platform::Control&, char32_t&) {}

}  // namespace nemuris::app
