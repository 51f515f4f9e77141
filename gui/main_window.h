// What every command of the main window works on: the platform, the window FrmMain, the
// shared state, the backup list and the one progress display.
#pragma once
#include "core/shared_state.h"
#include "core/text.h"
#include "platform/platform.h"

namespace nemuris::list {
struct BackupList;
}

namespace nemuris::gui {

class clsProgressBar;

struct MainWindow {
  platform::Platform& platform;
  platform::Form& form;  // FrmMain
  SharedState& state;
  list::BackupList& list;
  clsProgressBar& progress;
};

// Selects the whole text of the destination box TxtBackUpDir, and gives it the focus when asked.
inline void SelectDestinationText(MainWindow& window, bool focus) {
  platform::Control& box = window.form("TxtBackUpDir");
  box.SetSelStart(0);
  box.SetSelLength(static_cast<int>(text::CharCount(box.Text())));
  if (focus) box.SetFocus();
}

}  // namespace nemuris::gui
