// What a long operation (the backup run and the list validation inside it) needs of whoever
// starts it: the window that owns its boxes and the archiver's and the shell's windows, the
// list, the progress display and the shared state, and how the starter shows the work and
// answers the run's questions. The main window gives one; the automatic backup, which runs
// without the main window, gives its own.
#pragma once
#include <string>

#include "gui/main_window.h"
#include "platform/toolkit.h"

namespace nemuris::gui {

class RunContext : public MainWindow {
 public:
  explicit RunContext(const MainWindow& window) : MainWindow(window) {}
  virtual ~RunContext() = default;

  // The destination as given: "D:\Nemuris\20000803", with or without a trailing "\".
  virtual std::string DestinationText() = 0;
  // Whether this run makes the automatic restore floppy.
  virtual bool MakesRestoreFloppy() = 0;
  // The one-line status text ("" clears it).
  virtual void ShowStatus(const std::string& text) = 0;
  // Shows or hides the progress display's surface.
  virtual void ShowProgressSurface(bool shown) = 0;
  // Working: the Cancel button is reachable and what would start or change a run is not.
  virtual void ShowWorking(bool working) = 0;
  // A confirmation before the work (OK/Cancel); Ok goes on.
  virtual platform::MessageAnswer Confirm(const std::string& text, platform::MessageIcon icon) = 0;
  // A warning that asks whether to go on all the same (Yes/No, No the default); true goes on.
  virtual bool GoOnAnyway(const std::string& warning, const std::string& question) = 0;
  // The backup is complete.
  virtual void Finished() = 0;
  // After a refused destination: lets the user choose another.
  virtual void BrowseDestination() = 0;
  // The machine settings are missing: lets the user set them.
  virtual void OpenMachineSettings() = 0;
  // The very end of the run; closeAsked when the settings ask to close the program after it.
  virtual void Ended(bool closeAsked) = 0;
  // Whether the products that a failed move leaves in the temporary folder stay there for the
  // user (true), or go when the run has failed, because nobody is there to move them by hand.
  virtual bool KeepsUnmovedProducts() = 0;
};

}  // namespace nemuris::gui
