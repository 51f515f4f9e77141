#include "backup/generations.h"

#include <algorithm>
#include <cstdint>

#include "core/paths.h"
#include "core/text.h"
#include "list/backup_list.h"
#include "list/list_files.h"

namespace nemuris::backup {
namespace {

const uint32_t kEveryEntry = platform::kHidden | platform::kSystem | platform::kDirectory;
const char* const kProducts[] = {".exe", ".bat", ".baklst"};
// How the backup run's batch file ends: the builder's last line, then the line end the run adds.
const std::string kBatchEnd = "\r\nEcho on\r\n\r\n";

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t Little32(const std::string& h, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(h[at])) | static_cast<uint32_t>(static_cast<uint8_t>(h[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(h[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(h[at + 3])) << 24;
}

// Walks a self-extracting program byte by byte as its pieces arrive: the MZ header says how long
// the DOS program is, the LZH archive follows it. Member data is skipped, never held.
class ArchiveWalk {
 public:
  void Take(const std::string& piece) {
    for (size_t at = 0; at < piece.size() && state_ != State::Bad;) {
      if (skip_ > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(skip_, piece.size() - at));
        skip_ -= n;
        at += n;
        continue;
      }
      if (state_ == State::Ended) {  // a byte past the end mark
        state_ = State::Bad;
        break;
      }
      header_ += piece[at++];
      Advance();
    }
  }
  // The number of members when the file ended right after the archive's end mark.
  std::optional<size_t> Members() const {
    if (state_ != State::Ended || skip_ > 0) return std::nullopt;
    return members_;
  }

 private:
  enum class State { Program, Header, Ended, Bad };

  // Called after each byte gathered into header_.
  void Advance() {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(header_[i]); };
    if (state_ == State::Program) {
      if (header_.size() < 6) return;
      const unsigned last = byte(2) | byte(3) << 8, pages = byte(4) | byte(5) << 8;
      const uint64_t length = static_cast<uint64_t>(pages) * 512 - (last ? 512 - last : 0);
      if (byte(0) != 'M' || byte(1) != 'Z' || last >= 512 || pages == 0 || length < 32) {
        state_ = State::Bad;
        return;
      }
      skip_ = length - header_.size();
      header_.clear();
      state_ = State::Header;
      return;
    }
    if (header_.size() == 1 && byte(0) == 0) {  // the end mark (a level 2 header never starts with 0)
      state_ = State::Ended;
      return;
    }
    if (header_.size() < 22) return;
    const int level = byte(20);
    size_t total = 0;
    if (level == 0 || level == 1) {
      total = byte(0) + 2u;
    } else if (level == 2) {
      total = byte(0) | byte(1) << 8;
    } else {
      state_ = State::Bad;
      return;
    }
    if (total < 22 + (level == 2 ? 4u : 1u)) {
      state_ = State::Bad;
      return;
    }
    if (header_.size() < total) return;
    const bool method = byte(2) == '-' && byte(6) == '-' && byte(3) == 'l';
    uint8_t sum = 0;
    for (size_t i = 2; i < total; ++i) sum = static_cast<uint8_t>(sum + byte(i));
    if (!method || (level < 2 && sum != byte(1))) {
      state_ = State::Bad;
      return;
    }
    // Level 0 and 2: the data follow; level 1: the extended headers and the data, both counted.
    skip_ = Little32(header_, 7);
    ++members_;
    header_.clear();
  }

  State state_ = State::Program;
  std::string header_;
  uint64_t skip_ = 0;
  size_t members_ = 0;
};

std::optional<size_t> ProgramMembers(platform::FileSystem& fs, const std::string& path) {
  ArchiveWalk walk;
  if (!fs.ReadInPieces(path, [&](const std::string& piece) {
        walk.Take(piece);
        return true;
      })) {
    return std::nullopt;
  }
  return walk.Members();
}

bool BatchEndsAsWritten(platform::FileSystem& fs, const std::string& path) {
  std::string tail;
  const bool read = fs.ReadInPieces(path, [&](const std::string& piece) {
    tail += piece;
    if (tail.size() > kBatchEnd.size()) tail.erase(0, tail.size() - kBatchEnd.size());
    return true;
  });
  return read && tail == kBatchEnd;
}

bool IsProductOf(const std::string& upperName, const platform::DirEntry& e) {
  return (e.attributes & platform::kDirectory) == 0 &&
         std::any_of(std::begin(kProducts), std::end(kProducts), [&](const char* p) {
           return text::UpperAscii(e.name) == upperName + text::UpperAscii(p);
         });
}

// The products of a backup named after `folder` that the folder holds, as the folder spells
// them; `others` tells whether it holds anything else.
std::vector<std::string> ProductsIn(platform::FileSystem& fs, const std::string& folder, bool* others) {
  const std::string name = text::UpperAscii(paths::PathFilePart(folder));
  std::vector<std::string> found;
  *others = false;
  if (name.empty()) return found;
  for (const platform::DirEntry& e : fs.Find(folder + "\\*", kEveryEntry)) {
    if (IsProductOf(name, e)) {
      found.push_back(e.name);
    } else {
      *others = true;
    }
  }
  return found;
}

// The generations of `parent` other than `skipped` (in any letter case), by name: the dated
// folders that hold a whole backup and nothing else (a folder that also holds a file of the
// user's is never removed, so it is not counted).
std::vector<std::string> Generations(platform::Platform& platform, const std::string& parent, const std::string& skipped) {
  std::vector<std::string> names;
  for (const platform::DirEntry& e : platform.fs.Find(parent + "\\*", kEveryEntry)) {
    if ((e.attributes & platform::kDirectory) == 0 || !IsDateName(e.name)) continue;
    if (text::UpperAscii(e.name) == skipped) continue;
    const std::string folder = parent + "\\" + e.name;
    bool others = false;
    ProductsIn(platform.fs, folder, &others);
    if (!others && IsWholeBackup(platform, folder)) names.push_back(e.name);
  }
  return names;
}

// Removes a whole backup whole, or leaves it whole and says why.
std::optional<NotRemoved> RemoveBackup(platform::FileSystem& fs, const std::string& folder) {
  bool others = false;
  const std::vector<std::string> files = ProductsIn(fs, folder, &others);  // proven just before: the three alone
  const platform::AttributeQuery q = fs.GetAttributes(folder);
  if (q.ok && (q.attributes & platform::kReadOnly)) return NotRemoved{folder, folder, KeptBecause::ReadOnly};
  for (const std::string& f : files) {
    const std::string path = folder + "\\" + f;
    const platform::AttributeQuery a = fs.GetAttributes(path);
    if (a.ok && (a.attributes & platform::kReadOnly)) return NotRemoved{folder, path, KeptBecause::ReadOnly};
    if (!fs.OpensAlone(path)) return NotRemoved{folder, path, KeptBecause::InUse};
  }
  for (const std::string& f : files) {
    if (!fs.DeleteFile(folder + "\\" + f)) return NotRemoved{folder, folder + "\\" + f, KeptBecause::HalfGone};
  }
  if (!fs.RemoveFolder(folder)) return NotRemoved{folder, folder, KeptBecause::HalfGone};
  return std::nullopt;
}

}  // namespace

bool IsDateName(const std::string& name) {
  if (name.size() != 8 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int year = std::stoi(name.substr(0, 4)), month = std::stoi(name.substr(4, 2)), day = std::stoi(name.substr(6, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= last;
}

BackupState CheckBackup(platform::Platform& platform, const std::string& folder) {
  bool others = false;
  const std::vector<std::string> files = ProductsIn(platform.fs, folder, &others);
  if (files.empty()) return BackupState::NotABackup;
  if (files.size() != 3) return BackupState::Broken;
  const std::string base = folder + "\\" + paths::PathFilePart(folder);
  std::vector<std::string> entries;
  const list::ListFileResult read = list::ParseListFile(platform, base + list::kListFileExtension, entries, list::kMaxEntries);
  if (!read || entries.empty()) return BackupState::Broken;
  if (!BatchEndsAsWritten(platform.fs, base + ".bat")) return BackupState::Broken;
  if (ProgramMembers(platform.fs, base + ".exe") != entries.size()) return BackupState::Broken;
  return BackupState::Whole;
}

bool DiscardUnprovenBackup(platform::FileSystem& fs, const std::string& folder, bool madeByTheRun) {
  bool others = false;
  bool allGone = true;
  for (const std::string& f : ProductsIn(fs, folder, &others)) allGone = fs.DeleteFile(folder + "\\" + f) && allGone;
  if (madeByTheRun && fs.Find(folder + "\\*", kEveryEntry).empty()) fs.RemoveFolder(folder);
  return allGone;
}

bool IsArchiverTemporaryName(const std::string& name) {
  const std::string upper = text::UpperAscii(name);
  if (upper.size() < 8 || upper.size() > 11 || !text::EndsWith(upper, ".TMP")) return false;
  if (upper.compare(0, 3, "LZH") != 0 && upper.compare(0, 3, "LZO") != 0) return false;
  return std::all_of(upper.begin() + 3, upper.end() - 4,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

void RemoveArchiverTemporaries(platform::FileSystem& fs, const std::string& tempFolder) {
  for (const platform::DirEntry& e : fs.Find(tempFolder + "\\lz*.tmp", platform::kHidden | platform::kSystem)) {
    if ((e.attributes & platform::kDirectory) == 0 && IsArchiverTemporaryName(e.name)) {
      fs.DeleteFile(tempFolder + "\\" + e.name);
    }
  }
}

void RemoveUnmovedProducts(platform::FileSystem& fs, const std::string& tempFolder, const std::string& name) {
  for (const char* p : kProducts) {
    const std::string path = tempFolder + "\\" + name + p;
    if (fs.FileLength(path)) fs.DeleteFile(path);
  }
}

Pruning PruneGenerations(platform::Platform& platform, const std::string& parent, int keep,
                         const std::string& justMade) {
  Pruning result;
  if (keep <= 0) return result;
  const std::string made = text::UpperAscii(paths::PathFilePart(justMade));
  // The one just made was proven by the caller: it is not read again.
  std::vector<std::string> older = Generations(platform, parent, made);
  // Newest first; the one just made takes the first of the kept places.
  std::sort(older.rbegin(), older.rend());
  if (static_cast<int>(older.size()) <= keep - 1) return result;
  std::vector<std::string> doomed(older.begin() + (keep - 1), older.end());
  std::sort(doomed.begin(), doomed.end());
  for (const std::string& name : doomed) {
    const std::string folder = parent + "\\" + name;
    if (const std::optional<NotRemoved> kept = RemoveBackup(platform.fs, folder)) {
      result.notRemoved.push_back(*kept);
    } else {
      result.deleted.push_back(folder);
    }
  }
  return result;
}

}  // namespace nemuris::backup
