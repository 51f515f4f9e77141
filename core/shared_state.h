// The state the whole program shares: the folders discovered at start-up and the two flags
// that long operations poll. Nothing else is global.
#pragma once
#include <string>

namespace nemuris {

struct SharedState {
  // Each without a trailing backslash; set once by start-up, read-only afterwards.
  std::string AppFolder;
  std::string WinFolder;
  std::string TempFolder;
  std::string SysDrive;  // the first two characters of WinFolder
  // Set by CmdCancel (or Esc); polled by the backup run, the batch builder and the validation.
  bool CancelRequested = false;
  // Set for the whole backup run.
  bool BackupRunning = false;
  // Set while a long operation (the list validation, the backup run) yields to the event loop:
  // commands that would change the list or start another long operation beep and do nothing.
  bool LongOperationRunning = false;
};

}  // namespace nemuris
