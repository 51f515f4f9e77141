// The dated backups of the default destination folder: whether a folder holds one complete
// backup, and the removal of the oldest beyond the number the settings keep.
#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

namespace nemuris::backup {

// A folder name that is a date yyyymmdd of the calendar ("20000803"; not "20000231").
bool IsDateName(const std::string& name);

// True when `folder` holds exactly the three products of a plain backup named after the folder
// (<name>.exe, <name>.bat, <name>.baklst, in any letter case, as the file system matches names)
// and nothing else: no other file and no folder.
bool IsCompleteBackup(platform::FileSystem& fs, const std::string& folder);

struct Pruning {
  std::vector<std::string> deleted;  // folders removed, oldest first
  std::string failed;                // the folder that could not be removed wholly, if any
};

// Removes the oldest complete dated backups in `parent` beyond the newest `keep` (0 keeps all).
// `justMade` (the folder of the run that just completed) counts as kept and is never removed;
// any folder that is not a complete dated backup is neither removed nor counted. Stops at the
// first folder that cannot be removed wholly.
Pruning PruneGenerations(platform::FileSystem& fs, const std::string& parent, int keep, const std::string& justMade);

}  // namespace nemuris::backup
