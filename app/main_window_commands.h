// Commands the main window carries itself: Help and the destination folder browser.
#pragma once
#include "gui/main_window.h"

namespace nemuris::app {

// Opens AppFolder\Nemuris.hlp with the shell, or says that it is missing.
void HelpCommand(gui::MainWindow& window);
// The folder browser behind CmdBrowse; the backup run opens it too. A chosen folder replaces
// the destination text, wholly selected, with the focus.
void BrowseDestination(gui::MainWindow& window);

}  // namespace nemuris::app
