// The backup run: checks, the list validation, two confirmations, staged copies, the LZH
// archive and its self-extracting program, the capacity check, the list copy, the restore
// batch and the moves into the destination folder (and onto the restore floppy).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "gui/main_window.h"

namespace nemuris::backup {

// What the run needs from the parts of the window built elsewhere.
struct BackupRunHooks {
  // The settings dialog, modal, opened on its machine page (the third tab).
  std::function<void(gui::MainWindow&)> openSettingsOnMachinePage;
  // The destination folder browser.
  std::function<void(gui::MainWindow&)> browseDestination;
};

// CmdBackUp (also Enter), the Backup menu item and toolbar button 1. While a backup or another
// long operation is running it only beeps.
void RunBackup(gui::MainWindow& window, const BackupRunHooks& hooks);

// Free bytes on a drive root such as "D:\", in 64 bits; -1 when the query fails.
int64_t FreeBytesOnDrive(platform::System& system, const std::string& root);
// 0 ready, 1 no disk, 2 disk not formatted, by the last error of an attribute query of the root.
int ProbeFloppy(platform::FileSystem& fs, const std::string& root);
// An archiver command-line argument, or the value of a switch ("-gr" + this): quoted when it
// holds a blank, so that a folder name can neither split it nor add a switch. A switch's value
// is quoted after the switch's letters: the archiver takes a word that starts with a quote for
// a plain argument, never for a switch.
std::string ArchiverArgument(const std::string& argument);

}  // namespace nemuris::backup
