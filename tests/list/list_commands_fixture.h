// A main window over the in-memory platform whose list events reach the list commands the way
// FrmMain routes them: popup items, the right button over the list, selection changes, drops.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "app/frm_main_form.h"
#include "gui/main_window.h"
#include "core/text.h"
#include "list/list_commands.h"
#include "list/list_drops.h"
#include "list/selection_size.h"
#include "tests/support/main_window_fixture.h"

namespace nemuris::testing {

using Strings = std::vector<std::string>;

inline ExpectedMessage Box(const std::string& text, platform::MessageIcon icon,
                           platform::MessageButtons buttons = platform::MessageButtons::Ok,
                           platform::MessageAnswer answer = platform::MessageAnswer::Ok, int defaultButton = 0) {
  ExpectedMessage m;
  m.text = text;
  m.icon = icon;
  m.buttons = buttons;
  m.answer = answer;
  m.defaultButton = defaultButton;
  return m;
}

inline platform::FileDialogResult Chosen(const std::string& fileName) {
  platform::FileDialogResult r;
  r.outcome = platform::FileDialogResult::Outcome::Ok;
  r.fileName = fileName;
  return r;
}

inline platform::FileDialogResult Cancelled() {
  platform::FileDialogResult r;
  r.outcome = platform::FileDialogResult::Outcome::Cancelled;
  return r;
}

class ListWindowFixture : public MainWindowFixture {
 public:
  static constexpr const char* kAppFolder = "C:\\Program Files\\Nemuris";

  ListWindowFixture() {
    state.AppFolder = kAppFolder;
    p.fs.AddFolder("C:\\Program Files");
    p.fs.AddFolder(kAppFolder);
    p.fs.AddFolder("C:\\DATA");
    RouteListEvents(extra);
  }

  // The list's events as FrmMain routes them to the list commands.
  void RouteListEvents(platform::FormHandlers& h) {
    h.menu = [this](const std::string& menu) {
      if (menu == "MnuAddFilesP") list::AddFilesCommand(window);
      if (menu == "MnuDeleteFilesP") list::DeleteFilesCommand(window);
      if (menu == "MnuListClearP") list::ClearListCommand(window);
      if (menu == "MnuAllSelP") list::SelectAllCommand(window);
    };
    h.mouseDown = [this](const std::string& name, int, platform::MouseButton button, double, double) {
      if (name == "LstBackUpFiles" && button == platform::MouseButton::Right) list::ShowListPopupMenu(window);
    };
    h.selectionChange = [this](const std::string& name, int) {
      if (name == "LstBackUpFiles") list::ShowSelectionSize(window);
    };
    h.drop = [this](const std::string& name, const Strings& files) {
      if (name.empty()) list::DropOnWindow(window, files);
      if (name == "LstBackUpFiles") list::DropOnList(window, files);
    };
  }

  std::vector<int> SelectedEntries() const {
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
      if (list.LstBackUpFiles.Selected(i)) out.push_back(i);
    return out;
  }
  std::string SizePanel() { return form("StatusBar").PanelText(1); }
  // The extent FitListScrollWidth gives for the entries now shown: 120 twips a character in
  // the in-memory font, 15 twips a pixel, plus 5.
  int FittedExtent() const {
    size_t widest = 0;
    for (int i = 0; i < list.Count(); ++i) widest = std::max(widest, text::CharCount(list.Entry(i)));
    return static_cast<int>(widest * 8 + 5);
  }
  std::string FileBytes(const std::string& path) {
    const MemoryFile* f = p.fs.File(path);
    return f != nullptr ? f->bytes : std::string("<missing>");
  }
};

}  // namespace nemuris::testing
