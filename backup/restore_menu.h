// The restore menu: one DOS batch, RESTORE.BAT, beside the dated folders of the backups (the
// automatic backup's, or the destination's parent for dated backups made by hand). Started
// after a failed Windows start, it lists the backups newest first with their dates, marks those
// that are not whole, lets the user pick one by a key (CHOICE, where the Windows command folder
// has it) or by a number typed after the menu's name, and runs that backup's own batch.
#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

namespace nemuris::backup {

inline constexpr const char* kRestoreMenuName = "RESTORE.BAT";
// The menu names at most this many backups, the newest: one key each, 1 to 9.
inline constexpr size_t kRestoreMenuEntries = 9;

// A dated backup as the menu lists it.
struct MenuBackup {
  std::string name;    // the dated folder's name, yyyymmdd
  bool whole = false;  // proven whole (IsWholeBackup) when the menu was written
};

// A date name yyyymmdd as the menu and the batch banner show it: "2000/08/03 (Thu)".
std::string MenuDate(const std::string& name);

// The menu's text, every line ended by CR LF. parent: the folder of the dated backups as DOS
// spells it (no trailing backslash); commandFolder: the Windows command folder as DOS spells
// it, where CHOICE.COM lies; backups newest first (at most kRestoreMenuEntries are listed; the
// rest are counted).
std::string BuildRestoreMenu(const std::string& parent, const std::string& commandFolder,
                             const std::vector<MenuBackup>& newestFirst);

// A text for a batch line that names a path. COMMAND.COM reads a % in a batch line as the start
// of a variable: "C:\100%\50%OFF.TXT" would name C:\100OFF.TXT, another file. Each % is doubled,
// which COMMAND.COM reads back as one.
std::string BatchPercents(const std::string& text);

// Writes RESTORE.BAT in parent for the dated backups it holds (those with their batch), newest
// first; winFolder is Windows' folder. Empty on success; otherwise what went wrong, in Japanese,
// for a message box. A RESTORE.BAT that is not one of ours is left alone (and said so); with
// no dated backup left, our own menu is removed.
std::string WriteRestoreMenu(platform::Platform& platform, const std::string& parent, const std::string& winFolder);

}  // namespace nemuris::backup
