// Files dropped from the file manager: on the main window only a list file counts (it is
// loaded); on the list every item becomes an entry, a folder giving the files directly in it,
// unless a single list file is dropped and the user opens it as a list.
#pragma once
#include <string>
#include <vector>

#include "gui/main_window.h"

namespace nemuris::list {

void DropOnWindow(gui::MainWindow& window, const std::vector<std::string>& files);
void DropOnList(gui::MainWindow& window, const std::vector<std::string>& files);

}  // namespace nemuris::list
