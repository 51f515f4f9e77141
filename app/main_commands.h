// The commands the main window's menus, popup, toolbar, buttons and events run, each reached
// from FrmMain through here.
#pragma once
#include <string>
#include <vector>

#include "app/main_window.h"

namespace nemuris::app {

// The backup run: CmdBackUp (also Enter), MnuBackUp, toolbar button 1.
void RunBackupCommand(MainWindow& window);
// The list editing commands, from their menu items, popup items and toolbar buttons.
void AddFilesCommand(MainWindow& window);
void DeleteFilesCommand(MainWindow& window);
void OpenListCommand(MainWindow& window);
void ClearListCommand(MainWindow& window);
void SystemFilesCommand(MainWindow& window);
void SelectAllCommand(MainWindow& window);
// The list Save command: MnuListSave, toolbar button 6 and the Yes of the closing question.
void RunSaveCommand(MainWindow& window);
// The list validation: MnuListTest, toolbar button 11.
void ListValidationCommand(MainWindow& window);
// The settings dialog: MnuSettingOpen, toolbar button 13.
void OpenSettingsCommand(MainWindow& window);
// The settings dialog opened on its machine page with OptMachine(optMachineIndex) selected,
// from the first-run machine check; -1 keeps the stored choice (the backup run's floppy checks).
void OpenSettingsOnMachinePage(MainWindow& window, int optMachineIndex);
// The About box (MnuAbout). Help is app/main_window_commands.h.
void AboutCommand(MainWindow& window);
// The destination folder browser behind CmdBrowse.
void BrowseDestinationCommand(MainWindow& window);

// The window's events.
void ShowSelectionSize(MainWindow& window);
void ShowListPopupMenu(MainWindow& window);
void DropOnWindow(MainWindow& window, const std::vector<std::string>& files);
void DropOnList(MainWindow& window, const std::vector<std::string>& files);
// The key filter of TxtBackUpDir.
void FilterPathKey(MainWindow& window, platform::Control& textBox, char32_t& key);

}  // namespace nemuris::app
