// The About box: the program's name, version and credit, and links to the maker's mail and
// home page.
#pragma once
#include "gui/main_window.h"
#include "platform/form_design.h"

namespace nemuris::app {

const platform::FormSpec& FrmAboutSpec();

// Shows FrmAbout modally; it is made afresh for this opening and destroyed when it closes.
void ShowAboutBox(gui::MainWindow& window);

}  // namespace nemuris::app
