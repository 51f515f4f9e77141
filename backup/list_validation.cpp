#include "backup/list_validation.h"

#include <string>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "settings/mod_regist.h"
#include "backup/duplicate_pass.h"
#include "backup/frm_fusei_files.h"
#include "backup/main_window_run.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "list/backup_list.h"

namespace nemuris::backup {
namespace {

const char* const kInvalidPathMarker = " （不正なパス）";
const char* const kDuplicateMarker = " （重複）";

// Takes the entries marked gone out of the list box in one rebuild, keeping the selection of
// the rest. Removing them one by one would shift the whole list once per removal, which on a
// long list with many repeats costs far more than the pass itself.
void DropEntries(platform::Control& box, const std::vector<std::string>& entries, const std::vector<bool>& gone) {
  const int count = static_cast<int>(entries.size());
  std::vector<bool> selected(entries.size());
  for (int i = 0; i < count; ++i) selected[static_cast<size_t>(i)] = box.Selected(i);
  const int current = box.ListIndex();
  int newCurrent = -1;
  platform::ListUpdate update(box);
  box.Clear();
  for (int i = 0, kept = 0; i < count; ++i) {
    if (gone[static_cast<size_t>(i)]) continue;
    box.AddItem(entries[static_cast<size_t>(i)]);
    if (selected[static_cast<size_t>(i)]) box.SetSelected(kept, true);
    if (i == current) newCurrent = kept;
    ++kept;
  }
  box.SetListIndex(newCurrent);
}

std::string Caption(int64_t done, int64_t of) {
  return "正当性検査中...(" + std::to_string(done) + "/" + std::to_string(of) + ")";
}

}  // namespace

void RunListValidation(gui::MainWindow& window) {
  if (window.state.LongOperationRunning) {
    window.platform.ui.Beep();
    return;
  }
  MainWindowRun context(window, {});
  ListValidation(context);
}

void ListValidation(gui::RunContext& window) {
  platform::Toolkit& ui = window.platform.ui;
  platform::Control& box = window.list.LstBackUpFiles;
  gui::clsProgressBar& progress = window.progress;
  SharedState& state = window.state;

  // Inside a backup run the run's own long operation continues after this one.
  const bool outerLongOperation = state.LongOperationRunning;
  state.LongOperationRunning = true;
  // A stale Esc pressed while the window was idle must not stop this check at its first poll.
  state.CancelRequested = false;

  auto yieldCancelled = [&]() {
    ui.DoEventsBetweenItems();
    return state.CancelRequested;
  };

  if (box.ListCount() == 0) {
    ui.Beep();
  } else {
    const int n = box.ListCount();  // at most 32767, so 2n fits easily
    progress.MaxValue(2 * n);
    progress.Infomation(true);
    window.ShowProgressSurface(true);
    int64_t b = 2 * int64_t{n};
    int removed = 0;
    std::string report;
    bool cancelled = false;
    progress.Plus(0, "正当性検査中...(要時間)");
    ui.SetPointer(platform::Pointer::Hourglass);
    window.ShowWorking(true);
    ui.DoEvents();

    auto counted = [&](const char* marker, const std::string& entry) {
      report += marker + entry + text::kCrLf;
      window.list.ListChanged = true;
      ++removed;
      --b;
    };

    // First pass: entries that cannot be opened.
    int j = 0;
    for (;;) {
      if (CanOpenFile(window.platform.fs, box.List(j))) {
        ++j;
      } else {
        counted(kInvalidPathMarker, box.List(j));
        box.RemoveItem(j);
      }
      if (j >= box.ListCount()) break;
      if (yieldCancelled()) {
        cancelled = true;
        break;
      }
      progress.Plus(1, Caption(j, b));
    }

    // Second pass: repeats. Before a backup it runs only when the settings ask for it.
    if (!cancelled && box.ListCount() > 1 &&
        (!state.BackupRunning ||
         numbers::ReadNumber(settings::RegReadText(window.platform, "Nemuris", "Settings", "BeforeBackupTest", "1")) == 0)) {
      std::vector<std::string> entries;
      entries.reserve(static_cast<size_t>(box.ListCount()));
      for (int i = 0; i < box.ListCount(); ++i) entries.push_back(box.List(i));
      std::vector<bool> gone(entries.size());
      DuplicatePassHooks hooks;
      hooks.remove = [&](int, int original) {
        gone[static_cast<size_t>(original)] = true;
        counted(kDuplicateMarker, entries[static_cast<size_t>(original)]);
      };
      hooks.yieldCancelled = yieldCancelled;
      hooks.scanDone = [&](int nextPlace) { progress.Plus(1, Caption(n + nextPlace, b)); };
      // The list box catches up once the pass ends or is cancelled; meanwhile other commands
      // are refused, so nothing reads positions from it.
      const int before = removed;
      cancelled = RunDuplicatePass(entries, hooks);
      if (removed > before) DropEntries(box, entries, gone);
    }

    if (!cancelled) progress.Max(Caption(b, b));

    if (removed > 0) {
      const std::string summary = std::to_string(removed) + "個 の不正、または重複した" + text::kCrLf +
                                  "ファイル名を発見したので削除しました。";
      ShowFuseiFiles(window.platform, summary, report);
      window.list.ListChanged = true;
    } else if (!state.BackupRunning) {
      if (cancelled) {
        // Entries stayed unchecked: saying that every file was in order would be untrue.
        platform::ShowBox(ui, &window.form, "キャンセルされました。", platform::MessageIcon::Warning);
      } else {
        platform::ShowBox(ui, &window.form, "リスト中のファイルは正常でした。", platform::MessageIcon::Information);
      }
    }
  }

  // The common ending, reached on every path.
  state.CancelRequested = false;
  window.ShowWorking(false);
  window.ShowProgressSurface(false);
  progress.Unload();
  ui.DoEvents();
  ui.SetPointer(platform::Pointer::Default);
  ui.DoEvents();
  state.LongOperationRunning = outerLongOperation;
}

}  // namespace nemuris::backup
