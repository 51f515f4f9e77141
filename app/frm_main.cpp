#include "app/frm_main.h"

#include <map>

#include "app/frm_main_form.h"
#include "app/main_window_commands.h"
#include "app/main_commands.h"
#include "app/startup.h"

namespace nemuris::app {
namespace {

using Command = void (*)(gui::MainWindow&);

// Menu items, popup copies included, and the commands they run. MnuExit and MnuUnInstall
// need the window itself and are handled by FrmMain.
const std::map<std::string, Command>& MenuCommands() {
  static const std::map<std::string, Command> commands = {
      {"MnuBackUp", RunBackupCommand},
      {"MnuAddFiles", AddFilesCommand},
      {"MnuAddFilesP", AddFilesCommand},
      {"MnuDeleteFiles", DeleteFilesCommand},
      {"MnuDeleteFilesP", DeleteFilesCommand},
      {"MnuListOpen", OpenListCommand},
      {"MnuListSave", RunSaveCommand},
      {"MnuListClear", ClearListCommand},
      {"MnuListClearP", ClearListCommand},
      {"MnuListSystemFile", SystemFilesCommand},
      {"MnuAllSel", SelectAllCommand},
      {"MnuAllSelP", SelectAllCommand},
      {"MnuListTest", ListValidationCommand},
      {"MnuSettingOpen", OpenSettingsCommand},
      {"MnuHelpOpen", HelpCommand},
      {"MnuAbout", AboutCommand},
  };
  return commands;
}

// Toolbar buttons from 1 at the left; the separators 4, 9, 12 and 14 run nothing.
Command ToolbarCommand(int button) {
  switch (button) {
    case 1: return RunBackupCommand;
    case 2: return AddFilesCommand;
    case 3: return DeleteFilesCommand;
    case 5: return OpenListCommand;
    case 6: return RunSaveCommand;
    case 7: return ClearListCommand;
    case 8: return SystemFilesCommand;
    case 10: return SelectAllCommand;
    case 11: return ListValidationCommand;
    case 13: return OpenSettingsCommand;
    case 15: return HelpCommand;
    default: return nullptr;
  }
}

}  // namespace

FrmMain::FrmMain(platform::Platform& platform) : platform_(platform) {
  platform::FormHandlers h;
  h.click = [this](const std::string& name, int index) { OnClick(name, index); };
  h.menu = [this](const std::string& menu) { OnMenu(menu); };
  h.toolbarButton = [this](int button) { OnToolbarButton(button); };
  h.keyPress = [this](const std::string& name, int, char32_t& key) { OnKeyPress(name, key); };
  h.mouseDown = [this](const std::string& name, int, platform::MouseButton button, double, double) {
    OnMouseDown(name, button);
  };
  h.selectionChange = [this](const std::string& name, int) { OnSelectionChange(name); };
  h.drop = [this](const std::string& name, const std::vector<std::string>& files) { OnDrop(name, files); };
  h.queryClose = [this] { return OnQueryClose(); };
  form_ = platform_.ui.CreateForm(FrmMainSpec(), std::move(h));
  if (!form_) return;
  list_.emplace((*form_)("LstBackUpFiles"));
  window_.emplace(gui::MainWindow{platform_, *form_, state_, *list_, progress_});
}

bool FrmMain::Load() { return StartUp(*window_) == StartUpOutcome::WindowShown; }

void FrmMain::EndProcess() {
  ending_ = true;
  ended_ = true;
  form_->Close();
}

void FrmMain::OnClick(const std::string& name, int) {
  if (name == "CmdBackUp") {
    RunBackupCommand(*window_);
  } else if (name == "CmdCancel") {
    state_.CancelRequested = true;
  } else if (name == "CmdBrowse") {
    BrowseDestinationCommand(*window_);
  }
}

void FrmMain::OnMenu(const std::string& menu) {
  if (menu == "MnuExit") {
    form_->RequestClose();
    return;
  }
  if (menu == "MnuUnInstall") {
    UninstallCommand(*window_, [this] { EndProcess(); });
    return;
  }
  auto it = MenuCommands().find(menu);
  if (it != MenuCommands().end()) it->second(*window_);
}

void FrmMain::OnToolbarButton(int button) {
  if (Command command = ToolbarCommand(button)) command(*window_);
}

void FrmMain::OnKeyPress(const std::string& name, char32_t& key) {
  if (name == "TxtBackUpDir") FilterPathKey(*window_, (*form_)("TxtBackUpDir"), key);
}

void FrmMain::OnMouseDown(const std::string& name, platform::MouseButton button) {
  if (name == "LstBackUpFiles" && button == platform::MouseButton::Right) ShowListPopupMenu(*window_);
}

void FrmMain::OnSelectionChange(const std::string& name) {
  if (name == "LstBackUpFiles") ShowSelectionSize(*window_);
}

void FrmMain::OnDrop(const std::string& name, const std::vector<std::string>& files) {
  if (name.empty()) {
    DropOnWindow(*window_, files);
  } else if (name == "LstBackUpFiles") {
    DropOnList(*window_, files);
  }
}

bool FrmMain::OnQueryClose() {
  // Ending the process (Uninstall) skips the close step entirely.
  if (ending_) return true;
  if (!CloseRequest(*window_)) return false;
  ended_ = true;
  return true;
}

}  // namespace nemuris::app
