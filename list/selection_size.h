// The size of the selected entries in the second panel of the status bar. A selected entry
// that can no longer be opened is taken out of the list on the way, with a message for each.
#pragma once
#include "gui/main_window.h"

namespace nemuris::list {

// Runs on every change of the list's selection and after Delete and Select all. With one
// entry selected it examines that entry, wherever the focus rectangle stands.
void ShowSelectionSize(gui::MainWindow& window);

}  // namespace nemuris::list
