#include "app/main_window_commands.h"

#include "core/text.h"

namespace nemuris::app {

void HelpCommand(gui::MainWindow& w) {
  const std::string help = w.state.AppFolder + "\\Nemuris.hlp";
  // A plain listing: a hidden or system help file counts as missing.
  if (!w.platform.fs.Find(help, 0).empty()) {
    // The help file's own path goes in the working-folder place too.
    w.platform.shell.Execute(w.form.Handle(), "", help, "", help, platform::kShowNoActivate);
    return;
  }
  platform::ShowBox(w.platform.ui, &w.form,
                    "ヘルプ(Nemuris.hlp)が見つかりませんでした。\r\nファイルをダウンロードし直してください。",
                    platform::MessageIcon::Error);
}

void BrowseDestination(gui::MainWindow& w) {
  const std::string folder = w.platform.shell.BrowseForFolder(w.form.Handle(), "バックアップ先フォルダ選択");
  // Cancelled, or an item with no file-system path: the text box stays as it was.
  if (folder.empty()) return;
  w.form("TxtBackUpDir").SetText(folder);
  gui::SelectDestinationText(w, true);
}

}  // namespace nemuris::app
