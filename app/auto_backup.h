// The automatic backup: "nemuris.exe /B [list file]", as the StartUp folder's shortcut starts
// it once a day. It backs up the default list (or the list named) in plain form into the
// default destination folder under today's date, asking nothing, in a small progress window
// with a Cancel button; then it keeps the newest dated backups the settings ask for.
#pragma once
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/form_design.h"

namespace nemuris::app {

// The process's exit codes: 0 when the backup was made or there was nothing to do, and one code
// for each kind of failure.
enum AutoBackupExit : int {
  kAutoDone = 0,              // backed up, or today's complete backup was there already
  kAutoNoWindow = 1,          // the window could not be made
  kAutoAlreadyRunning = 2,    // another instance was running
  kAutoNoArchiver = 3,        // the archiver library could not be loaded
  kAutoListUnreadable = 4,    // the list file named could not be read
  kAutoNothingToBackUp = 5,   // the list was empty after the check
  kAutoDestinationRefused = 6,  // the destination's checks, or paths the restore cannot reach
  kAutoNoRoom = 7,            // not enough free space
  kAutoFileFailed = 8,        // a copy, the archiver, a file written or a move failed
  kAutoCancelled = 9,         // Cancel was clicked
  kAutoOldNotRemoved = 10,    // the backup was made, but an old one could not be removed
};

// The list path of a "/B" command line ("" for the default list), any case, the path with or
// without quotes; nothing when the command line is not the switch.
std::optional<std::string> AutoBackupArguments(const std::string& args);

// The whole automatic run; returns the process's exit code.
int RunAutoBackup(platform::Platform& platform, const std::string& listPath);

// The progress window.
const platform::FormSpec& FrmAutoBackupSpec();

}  // namespace nemuris::app
