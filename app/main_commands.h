// The commands the main window's menus, popup, toolbar, buttons and events run, each reached
// from FrmMain through here.
#pragma once
#include <string>
#include <vector>

#include "gui/main_window.h"

namespace nemuris::app {

// The backup run: CmdBackUp (also Enter), MnuBackUp, toolbar button 1.
void RunBackupCommand(gui::MainWindow& window);
// The list editing commands, from their menu items, popup items and toolbar buttons.
void AddFilesCommand(gui::MainWindow& window);
void DeleteFilesCommand(gui::MainWindow& window);
void OpenListCommand(gui::MainWindow& window);
void ClearListCommand(gui::MainWindow& window);
void SystemFilesCommand(gui::MainWindow& window);
void SelectAllCommand(gui::MainWindow& window);
// The list Save command: MnuListSave, toolbar button 6 and the Yes of the closing question.
void RunSaveCommand(gui::MainWindow& window);
// The list validation: MnuListTest, toolbar button 11.
void ListValidationCommand(gui::MainWindow& window);
// The settings dialog: MnuSettingOpen, toolbar button 13.
void OpenSettingsCommand(gui::MainWindow& window);
// The settings dialog opened on its machine page with OptMachine(optMachineIndex) selected,
// from the first-run machine check; -1 keeps the stored choice (the backup run's floppy checks).
void OpenSettingsOnMachinePage(gui::MainWindow& window, int optMachineIndex);
// The About box (MnuAbout). Help is app/main_window_commands.h.
void AboutCommand(gui::MainWindow& window);
// The destination folder browser behind CmdBrowse.
void BrowseDestinationCommand(gui::MainWindow& window);

// The window's events.
void ShowSelectionSize(gui::MainWindow& window);
void ShowListPopupMenu(gui::MainWindow& window);
void DropOnWindow(gui::MainWindow& window, const std::vector<std::string>& files);
void DropOnList(gui::MainWindow& window, const std::vector<std::string>& files);
// The key filter of TxtBackUpDir.
void FilterPathKey(gui::MainWindow& window, platform::Control& textBox, char32_t& key);

}  // namespace nemuris::app
