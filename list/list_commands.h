// The commands that edit the backup list from the main window's menus, popup and toolbar:
// add files through the file dialog, delete the selected entries, clear the list, replace it
// by the system files, select or deselect everything, open a list file and save the list.
//
// While a long operation (the list validation, the backup run) yields to the event loop, the
// commands that would change the list or its selection only beep: the running operation walks
// the entries by position. Saving changes no entry and stays available.
#pragma once
#include <string>
#include <vector>

#include "gui/main_window.h"
#include "list/list_files.h"

namespace nemuris::list {

void AddFilesCommand(gui::MainWindow& window);
void DeleteFilesCommand(gui::MainWindow& window);
void ClearListCommand(gui::MainWindow& window);
void SystemFilesCommand(gui::MainWindow& window);
void SelectAllCommand(gui::MainWindow& window);
void OpenListCommand(gui::MainWindow& window);
// What the Save command came to.
enum class SaveOutcome {
  Saved,
  NotSaved,  // the dialog was cancelled
  Failed,    // the list was not written: an error box said why, or a long operation runs
};
// Also the Yes of every save question and of the closing question. ListChanged turns false
// only when the file was written. Its callers go on whatever it did, except after a failure:
// the user asked for the list to be kept, so it must not then be cleared or replaced.
SaveOutcome SaveListCommand(gui::MainWindow& window);
// The right button went down over LstBackUpFiles.
void ShowListPopupMenu(gui::MainWindow& window);

// Shared by the commands and the drop handlers.

// The pieces of the window the list-file operations take.
ListContext ContextOf(gui::MainWindow& window);
// True, after a beep, while a long operation runs: the caller then does nothing.
bool RefusedWhileBusy(gui::MainWindow& window);
// Before a list file replaces the list: when the list has entries and has changed, asks
// whether to save it (Yes, No) and saves on Yes. The caller goes on with either answer; false
// when the save failed, and the list must then stay.
bool OfferToSaveBeforeLoading(gui::MainWindow& window);
// Appends the entries and sets ListChanged, all of them or, when the list has no room for
// them all, none (after saying so). True when they were added.
bool AppendEntries(gui::MainWindow& window, const std::vector<std::string>& entries);

}  // namespace nemuris::list
