// The backup run: checks, the list validation, two confirmations, staged copies, the LZH
// archive and its self-extracting program, the capacity check, the list copy, the restore
// batch and the moves into the destination folder (and onto the restore floppy).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "backup/main_window_run.h"
#include "gui/run_context.h"

namespace nemuris::backup {

// CmdBackUp (also Enter), the Backup menu item and toolbar button 1. While a backup or another
// long operation is running it only beeps.
void RunBackup(gui::MainWindow& window, const BackupRunHooks& hooks);

// How a run ended, by the step that ended it.
enum class RunOutcome {
  Completed,           // the backup is in the destination folder (and on the restore floppy)
  Declined,            // a confirmation or a floppy prompt was answered Cancel
  NothingToBackUp,     // the list was empty after the validation
  DestinationRefused,  // the destination's checks, or paths the restore cannot reach
  NoRoom,              // not enough free space on the destination drive
  FileFailed,          // a copy, the archiver, a file written or a move failed, or Cancel was clicked
};

// The run itself, for any starter that gives it a context (the main window, the automatic backup).
RunOutcome RunBackup(gui::RunContext& context);

// Free bytes on a drive root such as "D:\", in 64 bits; -1 when the query fails.
int64_t FreeBytesOnDrive(platform::System& system, const std::string& root);
// 0 ready, 1 no disk, 2 disk not formatted, by the last error of an attribute query of the root,
// made with the system's critical-error box held off.
int ProbeFloppy(platform::System& system, platform::FileSystem& fs, const std::string& root);
// An archiver command-line argument, or the value of a switch ("-gr" + this): quoted when it
// holds a blank, so that a folder name can neither split it nor add a switch. A switch's value
// is quoted after the switch's letters: the archiver takes a word that starts with a quote for
// a plain argument, never for a switch.
std::string ArchiverArgument(const std::string& argument);

}  // namespace nemuris::backup
