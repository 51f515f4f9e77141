// The main window FrmMain: it makes the form from its design, owns what every command works on
// (the shared state, the backup list, the progress display) and routes each event of the form
// to its command.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/main_window.h"
#include "gui/cls_progress_bar.h"
#include "core/shared_state.h"
#include "list/backup_list.h"
#include "platform/platform.h"

namespace nemuris::app {

class FrmMain {
 public:
  explicit FrmMain(platform::Platform& platform);
  FrmMain(const FrmMain&) = delete;
  FrmMain& operator=(const FrmMain&) = delete;

  // False when the toolkit could not make the window; nothing else may be used then.
  bool Created() const { return form_ != nullptr; }
  // The load step. False when the process ends before the window is ever shown.
  bool Load();
  // Ends the process at once: the window closes without its close step.
  void EndProcess();
  // True once the window may close (its close step passed) or the process was ended.
  bool Ended() const { return ended_; }

  platform::Form& Form() { return *form_; }
  gui::MainWindow& Window() { return *window_; }
  SharedState& State() { return state_; }
  list::BackupList& List() { return *list_; }

 private:
  void OnClick(const std::string& name, int index);
  void OnMenu(const std::string& menu);
  void OnToolbarButton(int button);
  void OnKeyPress(const std::string& name, char32_t& key);
  void OnMouseDown(const std::string& name, platform::MouseButton button);
  void OnSelectionChange(const std::string& name);
  void OnDrop(const std::string& name, const std::vector<std::string>& files);
  bool OnQueryClose();

  platform::Platform& platform_;
  SharedState state_;
  gui::clsProgressBar progress_;
  std::unique_ptr<platform::Form> form_;
  std::optional<list::BackupList> list_;
  std::optional<gui::MainWindow> window_;
  bool ending_ = false;
  bool ended_ = false;
};

}  // namespace nemuris::app
