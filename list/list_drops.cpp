#include "list/list_drops.h"

#include "core/text.h"
#include "list/list_commands.h"

namespace nemuris::list {
namespace {

using platform::MessageAnswer;

bool IsListFileName(const std::string& path) { return text::CharRight(path, 7) == kListFileExtension; }

void Busy(gui::MainWindow& w) {
  w.platform.ui.SetPointer(platform::Pointer::Hourglass);
  w.platform.ui.DoEvents();
}

void Finish(gui::MainWindow& w) {
  ListContext context = ContextOf(w);
  FitListScrollWidth(context);
  w.platform.ui.SetPointer(platform::Pointer::Default);
}

void Load(gui::MainWindow& w, const std::string& path) {
  if (!OfferToSaveBeforeLoading(w)) return;  // the list it could not save stays
  ListContext context = ContextOf(w);
  LoadListFile(context, path);  // an unreadable file is reported and the list stays
}

// The entries a dropped item gives: the files directly in a folder (hidden, system and
// read-only ones too, no subfolder and nothing below one), otherwise the item itself. An item
// that has gone meanwhile is still taken as it stands; like any entry, it is looked at when
// its size is shown or the list is checked.
void EntriesOf(gui::MainWindow& w, const std::string& item, std::vector<std::string>& out) {
  const platform::AttributeQuery query = w.platform.fs.GetAttributes(item);
  if (!query.ok || (query.attributes & platform::kDirectory) == 0) {
    out.push_back(item);
    return;
  }
  // A dropped drive root already ends in its backslash.
  const std::string folder = text::EndsWith(item, "\\") ? item : item + "\\";
  for (const platform::DirEntry& found : w.platform.fs.Find(folder + "*", platform::kHidden | platform::kSystem)) {
    if ((found.attributes & platform::kDirectory) != 0) continue;
    out.push_back(folder + found.name);
  }
}

}  // namespace

void DropOnWindow(gui::MainWindow& w, const std::vector<std::string>& files) {
  if (files.size() != 1) return;
  if (RefusedWhileBusy(w)) return;
  Busy(w);
  if (IsListFileName(files.front())) Load(w, files.front());
  Finish(w);
}

void DropOnList(gui::MainWindow& w, const std::vector<std::string>& files) {
  if (files.empty()) return;
  if (RefusedWhileBusy(w)) return;
  Busy(w);
  if (files.size() == 1 && IsListFileName(files.front())) {
    const std::string question =
        std::string("このファイルは ねむりすリストファイルと思われます。") + text::kCrLf + "リストファイルとして開きますか？";
    if (platform::ShowBox(w.platform.ui, &w.form, question, platform::MessageIcon::Question,
                          platform::MessageButtons::YesNo) == MessageAnswer::Yes) {
      Load(w, files.front());
      Finish(w);
      return;
    }
  }
  std::vector<std::string> entries;
  for (const std::string& item : files) EntriesOf(w, item, entries);
  AppendEntries(w, entries);
  w.list.LstBackUpFiles.SetListIndex(w.list.Count() - 1);
  Finish(w);
}

}  // namespace nemuris::list
