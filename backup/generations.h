// The dated backups of the default destination folder: whether a folder holds one whole backup,
// the removal of what a failed run left in one, and the removal of the oldest beyond the number
// the settings keep.
#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

namespace nemuris::backup {

// A folder name that is a date yyyymmdd of the calendar ("20000803"; not "20000231").
bool IsDateName(const std::string& name);

// What a folder holds, as far as the backups are concerned.
enum class BackupState {
  NotABackup,  // missing, or holding no product of a plain backup named after the folder
  Broken,      // some products, but not all three, or one of them not whole
  Whole,       // the three products, each proven whole
};

// Proves what `folder` holds of a plain backup named after it: <name>.exe, <name>.bat and
// <name>.baklst (any letter case, as the file system matches names; other files and folders
// beside them are not looked at). Whole means all three are there, where
//   - the list copy reads as a list file and holds at least one entry;
//   - the batch ends as the run writes it: the restore batch's last line "Echo on" and the empty
//     line after it;
//   - the program is a DOS program followed by an LZH archive whose headers are sound (levels
//     0 to 2, each level 0 and 1 header's checksum right), with one member per list entry, and
//     that ends with its end mark at the file's last byte: no byte short, none past it.
// The program's members are not decoded here: the archiver checked every CRC when it made it,
// and the run checked that each product arrived with the length it had. What is proven here is
// that nothing was cut short, left empty or put in place of a product since: the faults of a run
// that failed half way and of a copy that did not finish. Reads each product once, piece by piece.
BackupState CheckBackup(platform::Platform& platform, const std::string& folder);
inline bool IsWholeBackup(platform::Platform& platform, const std::string& folder) {
  return CheckBackup(platform, folder) == BackupState::Whole;
}

// After a run that did not end with a whole backup in `folder`: deletes the products of a
// backup named after the folder that are there (nothing else), then the folder when that leaves
// it empty and `madeByTheRun` says the run created it. True when none of the products is left.
bool DiscardUnprovenBackup(platform::FileSystem& fs, const std::string& folder, bool madeByTheRun);

// The archiver's temporaries that a run stopped half way (power cut, process killed) left in
// the temporary folder: the library names them as the system's temporary-name call does with its
// prefixes "lzh" (output being written) and "lzo" (an old output set aside), "lzh1A2F.tmp".
// Only long names of exactly that pattern go; another program's files never match it, and a
// file still open is not deleted by the system.
bool IsArchiverTemporaryName(const std::string& name);
void RemoveArchiverTemporaries(platform::FileSystem& fs, const std::string& tempFolder);

// The products of a backup named `name` that a failed run left in the temporary folder.
void RemoveUnmovedProducts(platform::FileSystem& fs, const std::string& tempFolder, const std::string& name);

// Why an old backup was not removed.
enum class KeptBecause {
  ReadOnly,   // a product (or the folder) is read-only; nothing was deleted
  InUse,      // a product could not be opened alone: a program has it open; nothing was deleted
  HalfGone,   // a deletion failed after the checks: the folder is left without some products
};

struct NotRemoved {
  std::string folder;
  std::string file;  // the product (or folder) that stopped the removal
  KeptBecause why;
};

struct Pruning {
  std::vector<std::string> deleted;     // folders removed, oldest first
  std::vector<NotRemoved> notRemoved;   // oldest first
};

// Removes the oldest whole dated backups in `parent` beyond the newest `keep` (0 keeps all).
// `justMade` (the folder of the run that just completed, proven whole by the caller) takes the
// first of the kept places and is never removed. A generation is a dated folder that holds a
// whole backup and nothing else; any other folder is neither removed nor counted, so a broken
// one never costs a whole one its place, and a file of the user's is never deleted. Each folder to
// go is first checked (every product neither read-only nor open), then its products and the
// folder are deleted; one that fails the check is left whole and named, and the rest are still
// tried.
Pruning PruneGenerations(platform::Platform& platform, const std::string& parent, int keep,
                         const std::string& justMade);

}  // namespace nemuris::backup
