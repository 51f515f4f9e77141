// What every command of the main window works on: the platform, the window FrmMain, the
// shared state, the backup list and the one progress display.
#pragma once
#include "core/shared_state.h"
#include "list/backup_list.h"
#include "platform/platform.h"

namespace nemuris::app {

class clsProgressBar;

struct MainWindow {
  platform::Platform& platform;
  platform::Form& form;  // FrmMain
  SharedState& state;
  list::BackupList& list;
  clsProgressBar& progress;
};

}  // namespace nemuris::app
