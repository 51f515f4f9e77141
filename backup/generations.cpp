#include "backup/generations.h"

#include <algorithm>

#include "core/paths.h"
#include "core/text.h"

namespace nemuris::backup {
namespace {

const uint32_t kEveryEntry = platform::kHidden | platform::kSystem | platform::kDirectory;
const char* const kProducts[] = {".exe", ".bat", ".baklst"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The dated folders of `parent` that hold a complete backup, by name.
std::vector<std::string> CompleteDatedFolders(platform::FileSystem& fs, const std::string& parent) {
  std::vector<std::string> names;
  for (const platform::DirEntry& e : fs.Find(parent + "\\*", kEveryEntry)) {
    if ((e.attributes & platform::kDirectory) == 0 || !IsDateName(e.name)) continue;
    if (IsCompleteBackup(fs, parent + "\\" + e.name)) names.push_back(e.name);
  }
  return names;
}

bool RemoveBackup(platform::FileSystem& fs, const std::string& folder) {
  const std::string name = paths::PathFilePart(folder);
  for (const char* product : kProducts) {
    if (!fs.DeleteFile(folder + "\\" + name + product)) return false;
  }
  return fs.RemoveFolder(folder);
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

bool IsCompleteBackup(platform::FileSystem& fs, const std::string& folder) {
  const std::string name = text::UpperAscii(paths::PathFilePart(folder));
  const std::vector<platform::DirEntry> entries = fs.Find(folder + "\\*", kEveryEntry);
  if (name.empty() || entries.size() != 3) return false;
  for (const char* product : kProducts) {
    const std::string wanted = text::UpperAscii(name + product);
    const bool found = std::any_of(entries.begin(), entries.end(), [&](const platform::DirEntry& e) {
      return (e.attributes & platform::kDirectory) == 0 && text::UpperAscii(e.name) == wanted;
    });
    if (!found) return false;
  }
  return true;
}

Pruning PruneGenerations(platform::FileSystem& fs, const std::string& parent, int keep, const std::string& justMade) {
  Pruning result;
  if (keep <= 0) return result;
  const std::string made = text::UpperAscii(paths::PathFilePart(justMade));
  std::vector<std::string> older;
  for (const std::string& name : CompleteDatedFolders(fs, parent)) {
    if (text::UpperAscii(name) != made) older.push_back(name);
  }
  // Newest first; the one just made takes the first of the kept places.
  std::sort(older.rbegin(), older.rend());
  if (static_cast<int>(older.size()) <= keep - 1) return result;
  std::vector<std::string> doomed(older.begin() + (keep - 1), older.end());
  std::sort(doomed.begin(), doomed.end());
  for (const std::string& name : doomed) {
    const std::string folder = parent + "\\" + name;
    if (!RemoveBackup(fs, folder)) {
      result.failed = folder;
      break;
    }
    result.deleted.push_back(folder);
  }
  return result;
}

}  // namespace nemuris::backup
