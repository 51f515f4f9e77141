// The backup list: the entries held by LstBackUpFiles (the only store of them), whether they
// changed since the last load or save, and the list file last loaded.
#pragma once
#include <string>

#include "list/list_dialog.h"
#include "platform/toolkit.h"

namespace nemuris::list {

// Positions are 16-bit signed numbers, so the list holds at most this many entries.
inline constexpr int kMaxEntries = 32767;

struct BackupList {
  explicit BackupList(platform::Control& box) : LstBackUpFiles(box) {}
  platform::Control& LstBackUpFiles;
  bool ListChanged = false;
  std::string ListFilePath;
  // The window's one file dialog, shared by the Add, Open and Save commands.
  CommonDialog ComDlg;

  int Count() const { return LstBackUpFiles.ListCount(); }
  std::string Entry(int i) const { return LstBackUpFiles.List(i); }
  // Room for `more` entries. An entry beyond the limit is never added: its position could not
  // be addressed, so commands that add must check first and say so.
  bool HasRoomFor(int more) const { return more <= kMaxEntries - Count(); }
};

}  // namespace nemuris::list
