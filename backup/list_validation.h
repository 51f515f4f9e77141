// The list validation: removes the entries that cannot be opened and, except before a backup
// whose settings skip it, the entries that repeat another, then reports what it removed.
#pragma once
#include "gui/main_window.h"
#include "gui/run_context.h"

namespace nemuris::backup {

// The List menu item and toolbar button. While another long operation yields to the event
// loop it only beeps: a second check, or one inside a running backup, would pull entries out
// from under the positions the running one works on.
void RunListValidation(gui::MainWindow& window);

// The validation itself; the backup run calls it while BackupRunning is set (backup mode).
// Afterwards CancelRequested is false, CmdBackUp shows, CmdBrowse is enabled, PicProgress is
// hidden, the display unloaded and the pointer the default one.
void ListValidation(gui::RunContext& window);

}  // namespace nemuris::backup
