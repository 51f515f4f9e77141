#include "list/selection_size.h"

#include <optional>

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "list/backup_list.h"

namespace nemuris::list {
namespace {

constexpr int kSizePanel = 1;

// The file's size, or nothing when it can no longer be opened (a size that cannot be read
// says the same).
std::optional<int64_t> UsableFileSize(gui::MainWindow& w, const std::string& entry) {
  if (!CanOpenFile(w.platform.fs, entry)) return std::nullopt;
  return w.platform.fs.FileLength(entry);
}

void RemoveUnusable(gui::MainWindow& w, int index) {
  platform::ShowBox(w.platform.ui, &w.form, w.list.Entry(index) + text::kCrLf + "不正なファイル名です。リストから削除します。",
                    platform::MessageIcon::Error);
  w.list.LstBackUpFiles.RemoveItem(index);
  w.list.ListChanged = true;
}

// "約 " + kilobytes rounded half to even (at least 1) + "KB (" ...
std::string SizeText(int64_t bytes, const std::string& count) {
  int64_t k = numbers::RoundHalfEven(static_cast<double>(bytes) / 1024.0);
  if (k == 0) k = 1;
  return "約 " + numbers::FormatGrouped(k) + "KB (" + count + ")";
}

}  // namespace

void ShowSelectionSize(gui::MainWindow& w) {
  // A long operation works through the entries by position; a click in the list meanwhile
  // must not take any out.
  if (w.state.LongOperationRunning || w.state.BackupRunning) return;
  platform::Control& box = w.list.LstBackUpFiles;
  platform::Control& status = w.form("StatusBar");
  int selected = 0, first = -1;
  for (int i = 0; i < box.ListCount(); ++i) {
    if (!box.Selected(i)) continue;
    if (first < 0) first = i;
    ++selected;
  }
  if (selected == 0) {
    status.SetPanelText(kSizePanel, "");
    return;
  }
  if (selected == 1) {
    // The selected entry, not the one under the focus rectangle: after a Ctrl+click that
    // deselected an entry the rectangle stays on it, and the panel speaks of the selected file.
    const std::optional<int64_t> size = UsableFileSize(w, box.List(first));
    if (!size) {
      RemoveUnusable(w, first);
      return;
    }
    status.SetPanelText(kSizePanel, SizeText(*size, "1File"));
    return;
  }
  int64_t total = 0;
  int remaining = 0;
  for (int i = 0; i < box.ListCount();) {
    if (!box.Selected(i)) {
      ++i;
      continue;
    }
    if (const std::optional<int64_t> size = UsableFileSize(w, box.List(i))) {
      total += *size;
      ++remaining;
      ++i;
    } else {
      RemoveUnusable(w, i);  // the next entry moves into this place
    }
  }
  // Every selected entry was unusable: there is no size to speak of.
  if (remaining == 0) {
    status.SetPanelText(kSizePanel, "");
    return;
  }
  status.SetPanelText(kSizePanel, SizeText(total, std::to_string(remaining) + "Files"));
}

}  // namespace nemuris::list
