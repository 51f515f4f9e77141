// The main window's load step, its close step, the Exit and Uninstall commands, and the
// keyboard guess of the machine type.
#pragma once
#include <functional>
#include <string>

#include "gui/main_window.h"

namespace nemuris::app {

// The application's version as the close step stores it.
inline constexpr const char* kVersionText = "244";
// Where the archiver library can be downloaded.
inline constexpr const char* kArchiverDownloadAddress = "http://www.kumotobi.example/unlha32/";

enum class StartUpOutcome {
  WindowShown,  // the window is shown and idle
  EndProcess,   // a second instance, or no archiver library: the window was never shown
};

// Start-up: folders, the "/H" switch, the single instance, the archiver library, the old default
// list file, the initial list, the proposed destination, the floppy check box, the toolbar, the
// window position and showing the window, the machine check, the 30 April note and the legacy
// clean-up. From the archiver check on, a step that fails is skipped and the next one runs.
StartUpOutcome StartUp(gui::MainWindow& window);

// The close step. False refuses the close (during a backup run, or Cancel at the changed-list
// question); true means the settings are written and the process may end.
bool CloseRequest(gui::MainWindow& window);

// The Uninstall command: after its question, removes the program's key, says so and ends the
// process through `endProcess` without the close step.
void UninstallCommand(gui::MainWindow& window, const std::function<void()>& endProcess);

// 0 for a PC/AT keyboard, 1 for a PC-9800 keyboard (subtypes 0x0D01 to 0x0D04).
int KeyboardMachineIndex(platform::System& system);

// The Windows and temporary folders, then the program folder and the system drive.
void DiscoverSystemFolders(gui::MainWindow& window);
void DiscoverProgramFolder(gui::MainWindow& window);

// The folder the backups go under by default: the settings' default destination folder, or the
// Windows folder's Nemuris when none is set.
std::string DefaultDestinationParent(gui::MainWindow& window);

// A date as "yyyymmdd", or as "mmdd" without the year.
std::string DateText(const platform::Date& date, bool withYear);

// Toggles the flat style of the toolbar and repaints it.
void FlattenToolbar(platform::Control& toolbar);

}  // namespace nemuris::app
