// The main window over the in-memory platform, with the state, the list and the progress
// display that every command of the window works on.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "app/frm_main_form.h"
#include "gui/main_window.h"
#include "list/backup_list.h"
#include "tests/support/memory_platform.h"

namespace nemuris::testing {

class MainWindowFixture {
 public:
  MainWindowFixture()
      : formOwner_(p.ui.CreateForm(app::FrmMainSpec(), Handlers())),
        form(static_cast<MemoryForm&>(*formOwner_)),
        list(form("LstBackUpFiles")),
        window{p.platform, form, state, list, bar} {
    state.SysDrive = "C:";
    state.WinFolder = "C:\\WINDOWS";
    state.TempFolder = "C:\\WINDOWS\\TEMP";
    bar.Target(form("PicProgress"));
  }

  // What a fixture built on this one adds to the window's events, set in its constructor.
  platform::FormHandlers extra;

  // FrmMain's Cancel button (and Esc) as the window wires it: it only sets the flag. Every
  // other event goes to `extra`.
  platform::FormHandlers Handlers() {
    platform::FormHandlers h;
    h.click = [this](const std::string& name, int index) {
      if (name == "CmdCancel") state.CancelRequested = true;
      if (extra.click) extra.click(name, index);
    };
    h.menu = [this](const std::string& menu) {
      if (extra.menu) extra.menu(menu);
    };
    h.mouseDown = [this](const std::string& name, int index, platform::MouseButton button, double x, double y) {
      if (extra.mouseDown) extra.mouseDown(name, index, button, x, y);
    };
    h.selectionChange = [this](const std::string& name, int index) {
      if (extra.selectionChange) extra.selectionChange(name, index);
    };
    h.drop = [this](const std::string& name, const std::vector<std::string>& files) {
      if (extra.drop) extra.drop(name, files);
    };
    return h;
  }

  void SetEntries(const std::vector<std::string>& entries) {
    list.LstBackUpFiles.Clear();
    for (const auto& e : entries) list.LstBackUpFiles.AddItem(e);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Entry(i));
    return out;
  }
  // Every caption the progress display has drawn, in order.
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (const auto& op : form.Get("PicProgress").DrawLog()) {
      if (op.rfind("text ", 0) != 0) continue;
      // "text X Y caption"
      const size_t x = op.find(' ', 5);
      const size_t y = op.find(' ', x + 1);
      out.push_back(op.substr(y + 1));
    }
    return out;
  }
  void SetSetting(const std::string& value, const std::string& text) {
    p.registry.SetStringValue("Software\\Kumotobi\\Nemuris\\Settings", value, *p.codec.ToSystem(text));
  }

  MemoryPlatform p;

 private:
  std::unique_ptr<platform::Form> formOwner_;

 public:
  MemoryForm& form;
  SharedState state;
  list::BackupList list;
  gui::clsProgressBar bar;
  gui::MainWindow window;
};

}  // namespace nemuris::testing
