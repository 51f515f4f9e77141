#include "list/list_commands.h"

#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "list/list_dialog.h"
#include "list/selection_size.h"

namespace nemuris::list {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using Outcome = platform::FileDialogResult::Outcome;

constexpr const char* kChangedSaveQuestion = "リストは変更されています。保存しますか？";
constexpr const char* kChangedSaveBeforeLoading = "リストが変更されています。保存しますか。";
constexpr const char* kNothingToSave = "リストにファイルが登録されていません。";
constexpr const char* kTooManySelected = "選択ファイルが多すぎます";

MessageAnswer Ask(gui::MainWindow& w, const std::string& text, MessageIcon icon, MessageButtons buttons,
                  int defaultButton = 0) {
  return platform::ShowBox(w.platform.ui, &w.form, text, icon, buttons, defaultButton);
}

void ShowError(gui::MainWindow& w, const std::string& text) {
  Ask(w, text, MessageIcon::Error, MessageButtons::Ok);
}

void Busy(gui::MainWindow& w, bool yield) {
  w.platform.ui.SetPointer(platform::Pointer::Hourglass);
  if (yield) w.platform.ui.DoEvents();
}

void Idle(gui::MainWindow& w) { w.platform.ui.SetPointer(platform::Pointer::Default); }

void Refit(gui::MainWindow& w) {
  ListContext context = ContextOf(w);
  FitListScrollWidth(context);
}

// Reports a failed dialog. Cancel is the user's answer and says nothing. True when the dialog
// gave a file.
bool DialogGaveFile(gui::MainWindow& w, const platform::FileDialogResult& result, bool bufferHasOwnMessage) {
  switch (result.outcome) {
    case Outcome::Ok:
      return true;
    case Outcome::Cancelled:
      return false;
    case Outcome::BufferTooSmall:
      if (bufferHasOwnMessage) {
        ShowError(w, kTooManySelected);
        return false;
      }
      break;
    case Outcome::Failed:
      break;
  }
  ShowError(w, DialogFailureMessage(DialogFailureNumber(result)));
  return false;
}

// The question of Clear and System files. False when the user cancelled: the destination
// text box then takes the focus with all its text selected, and the list stays. False too
// when the list was to be saved and could not be: clearing it then would lose it.
bool ClearingMayGoOn(gui::MainWindow& w) {
  switch (Ask(w, kChangedSaveQuestion, MessageIcon::Warning, MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes:
      return SaveListCommand(w) != SaveOutcome::Failed;
    case MessageAnswer::No:
      return true;
    default:
      gui::SelectDestinationText(w, true);
      return false;
  }
}

int SelectedCount(const platform::Control& box) {
  int n = 0;
  for (int i = 0; i < box.ListCount(); ++i) n += box.Selected(i) ? 1 : 0;
  return n;
}

// The name the list is written under: the chosen one, with ".baklst" unless it ends so.
std::string ListFileNameFor(const std::string& chosen) {
  return text::CharRight(chosen, 7) == kListFileExtension ? chosen : chosen + kListFileExtension;
}

// The query found neither the file nor its folder (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND).
bool NameIsFree(const platform::AttributeQuery& query) {
  return !query.ok && (query.lastError == 2 || query.lastError == 3);
}

}  // namespace

ListContext ContextOf(gui::MainWindow& w) { return ListContext{w.platform, w.form, w.state, w.list}; }

bool RefusedWhileBusy(gui::MainWindow& w) {
  if (!w.state.LongOperationRunning && !w.state.BackupRunning) return false;
  w.platform.ui.Beep();
  return true;
}

bool OfferToSaveBeforeLoading(gui::MainWindow& w) {
  if (w.list.Count() == 0 || !w.list.ListChanged) return true;
  if (Ask(w, kChangedSaveBeforeLoading, MessageIcon::Warning, MessageButtons::YesNo) == MessageAnswer::Yes) {
    return SaveListCommand(w) != SaveOutcome::Failed;
  }
  return true;
}

bool AppendEntries(gui::MainWindow& w, const std::vector<std::string>& entries) {
  if (entries.empty()) return true;
  if (entries.size() > static_cast<size_t>(kMaxEntries) || !w.list.HasRoomFor(static_cast<int>(entries.size()))) {
    ShowError(w, "リストに登録できるファイルは " + numbers::FormatGrouped(kMaxEntries) + " 個までです。" +
                     text::kCrLf + "選択された " + numbers::FormatGrouped(static_cast<int64_t>(entries.size())) +
                     " 個のファイルは追加されませんでした。");
    return false;
  }
  {
    platform::ListUpdate update(w.list.LstBackUpFiles);
    for (const std::string& e : entries) w.list.LstBackUpFiles.AddItem(e);
  }
  w.list.ListChanged = true;
  return true;
}

void AddFilesCommand(gui::MainWindow& w) {
  if (RefusedWhileBusy(w)) return;
  CommonDialog& dialog = w.list.ComDlg;
  dialog.PresetAddFiles();
  const platform::FileDialogResult result = dialog.Show(w.platform.ui, w.form);
  if (DialogGaveFile(w, result, true)) {
    Busy(w, true);
    AppendEntries(w, SplitDialogSelection(result.fileName));
    // Only the focus rectangle moves to the end; the selection stays the user's.
    w.list.LstBackUpFiles.SetListIndex(w.list.Count() - 1);
  }
  Refit(w);
  Idle(w);
}

void DeleteFilesCommand(gui::MainWindow& w) {
  if (RefusedWhileBusy(w)) return;
  platform::Control& box = w.list.LstBackUpFiles;
  if (box.ListCount() == 0 || SelectedCount(box) == 0) {
    w.platform.ui.Beep();
  } else {
    Busy(w, true);
    platform::ListUpdate update(box);
    for (int i = 0; i < box.ListCount();) {
      if (box.Selected(i)) {
        box.RemoveItem(i);  // the next entry moves into this place
      } else {
        ++i;
      }
    }
    w.list.ListChanged = true;
  }
  Refit(w);
  ShowSelectionSize(w);
  Idle(w);
}

void ClearListCommand(gui::MainWindow& w) {
  if (RefusedWhileBusy(w)) return;
  if (w.list.Count() == 0) {
    w.platform.ui.Beep();
    return;
  }
  if (w.list.ListChanged && !ClearingMayGoOn(w)) return;
  platform::ListUpdate update(w.list.LstBackUpFiles);
  w.list.LstBackUpFiles.Clear();
  Refit(w);
  w.list.ListChanged = false;
}

void SystemFilesCommand(gui::MainWindow& w) {
  if (RefusedWhileBusy(w)) return;
  if (w.list.Count() > 0 && w.list.ListChanged && !ClearingMayGoOn(w)) return;
  platform::ListUpdate update(w.list.LstBackUpFiles);
  w.list.LstBackUpFiles.Clear();
  ListContext context = ContextOf(w);
  AddSystemFilePreset(context);
  w.list.ListChanged = true;
}

void SelectAllCommand(gui::MainWindow& w) {
  if (RefusedWhileBusy(w)) return;
  platform::Control& box = w.list.LstBackUpFiles;
  if (SelectedCount(box) != box.ListCount()) {
    Busy(w, false);
    box.SetSelected(-1, true);
  } else {
    box.SetSelected(-1, false);
  }
  ShowSelectionSize(w);
  Idle(w);
}

void OpenListCommand(gui::MainWindow& w) {
  if (RefusedWhileBusy(w)) return;
  CommonDialog& dialog = w.list.ComDlg;
  dialog.PresetOpenList(w.list.ListFilePath, w.state.AppFolder);
  const platform::FileDialogResult result = dialog.Show(w.platform.ui, w.form);
  if (DialogGaveFile(w, result, false)) {
    // Kept now: a Save dialog shown by the question below must not change what is loaded.
    const std::string path = result.fileName;
    if (OfferToSaveBeforeLoading(w)) {
      Busy(w, true);
      ListContext context = ContextOf(w);
      LoadListFile(context, path);  // an unreadable file is reported and the list stays
    }
  }
  Refit(w);
  Idle(w);
}

SaveOutcome SaveListCommand(gui::MainWindow& w) {
  // While a check or a backup runs the list box does not yet show what the run has kept: the
  // duplicates it found leave the box only at its end. Refused like every other list command;
  // the list was not written, so no caller may go on as if it had been.
  if (RefusedWhileBusy(w)) return SaveOutcome::Failed;
  if (w.list.Count() == 0) {
    ShowError(w, kNothingToSave);
    return SaveOutcome::Failed;
  }
  CommonDialog& dialog = w.list.ComDlg;
  dialog.PresetSaveList(w.list.ListFilePath, w.state.AppFolder);
  std::string path;
  for (;;) {
    const platform::FileDialogResult result = dialog.Show(w.platform.ui, w.form);
    if (!DialogGaveFile(w, result, false)) {
      return result.outcome == Outcome::Cancelled ? SaveOutcome::NotSaved : SaveOutcome::Failed;
    }
    path = ListFileNameFor(result.fileName);
    // The dialog asked about the name it was given; a name that only exists once ".baklst" is
    // appended has not been asked about, and replacing it unasked would lose that list. Only a
    // name known to be free goes without the question: one that could not be looked at may be
    // there all the same.
    if (path == result.fileName || NameIsFree(w.platform.fs.GetAttributes(path))) break;
    const std::string question = path + " は既に存在します。" + text::kCrLf + "上書きしますか？";
    if (Ask(w, question, MessageIcon::Warning, MessageButtons::YesNo, 1) == MessageAnswer::Yes) break;
    dialog.settings.fileName = paths::PathFilePart(result.fileName);
    dialog.settings.initialFolder = paths::PathFolderPart(result.fileName);
  }
  Busy(w, false);
  ListContext context = ContextOf(w);
  // A failed write is reported by the writer and leaves the old file whole; the list then
  // still counts as changed.
  const bool written = static_cast<bool>(WriteListFile(context, path));
  if (written) w.list.ListChanged = false;
  Idle(w);
  return written ? SaveOutcome::Saved : SaveOutcome::Failed;
}

void ShowListPopupMenu(gui::MainWindow& w) {
  platform::Control& box = w.list.LstBackUpFiles;
  box.SetFocus();
  const bool hasEntries = box.ListCount() > 0;
  for (const char* item : {"MnuListClearP", "MnuLine7", "MnuDeleteFilesP", "MnuAllSelP"}) {
    w.form.SetMenuVisible(item, hasEntries);
  }
  w.form.SetMenuVisible("MnuDeleteFilesP", SelectedCount(box) > 0);
  w.form.SetMenuVisible("MnuAddFilesP", true);
  w.form.PopupMenu("MnuPopUpMenu");
}

}  // namespace nemuris::list
