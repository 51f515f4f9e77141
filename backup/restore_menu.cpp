#include "backup/restore_menu.h"

#include <algorithm>

#include "backup/dos_paths.h"
#include "backup/generations.h"
#include "core/text.h"

namespace nemuris::backup {
namespace {

const char* const kMenuTitle = "Restoration Menu of 'Nemuris-no-hako'";

// The day of the week of a date of the Gregorian calendar, 0 for Sunday.
int Weekday(int year, int month, int day) {
  static const int kShift[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kShift[month - 1] + day) % 7;
}

bool Exists(platform::FileSystem& fs, const std::string& path) { return fs.FileLength(path).has_value(); }

}  // namespace

std::string MenuDate(const std::string& name) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const int year = std::stoi(name.substr(0, 4)), month = std::stoi(name.substr(4, 2)), day = std::stoi(name.substr(6, 2));
  return name.substr(0, 4) + "/" + name.substr(4, 2) + "/" + name.substr(6, 2) + " (" +
         kDays[Weekday(year, month, day)] + ")";
}

std::string BatchPercents(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string BuildRestoreMenu(const std::string& parent, const std::string& commandFolder,
                             const std::vector<MenuBackup>& newestFirst) {
  const char* const crlf = text::kCrLf;
  const std::string p = BatchPercents(parent), cmd = BatchPercents(commandFolder);
  const size_t n = std::min(newestFirst.size(), kRestoreMenuEntries);
  std::string rule = "Echo      ";
  for (int i = 0; i < 22; ++i) rule += "=-";
  auto batchOf = [&](const MenuBackup& b) { return p + "\\" + b.name + "\\" + b.name; };

  std::string t;
  t += std::string("Echo off") + crlf;
  t += std::string("Cls") + crlf;
  t += rule + crlf;
  t += std::string("Echo      ") + kMenuTitle + crlf;
  t += rule + crlf;
  t += std::string("Echo.") + crlf;
  t += "Echo   The backups in " + p + ", newest first:" + crlf;
  t += std::string("Echo.") + crlf;
  // A whole backup is looked at again as the menu runs: it may have lost its files since. The
  // mark goes through a variable, which a full environment would refuse; a backup already
  // found not whole carries its mark in its own line.
  for (size_t i = 0; i < n; ++i) {
    const MenuBackup& b = newestFirst[i];
    const std::string line = "Echo     " + std::to_string(i + 1) + "  " + MenuDate(b.name);
    if (!b.whole) {
      t += line + "  (not whole)" + crlf;
      continue;
    }
    const std::string mark = "Set NMRS=  (not whole)";
    t += std::string("Set NMRS=") + crlf;
    t += "If not exist " + batchOf(b) + ".Exe " + mark + crlf;
    t += "If not exist " + batchOf(b) + ".Bat " + mark + crlf;
    t += line + "%NMRS%" + crlf;
  }
  t += std::string("Set NMRS=") + crlf;
  if (newestFirst.size() > n) {
    t += "Echo   (" + std::to_string(newestFirst.size() - n) +
         " older backups are not listed: each one's folder holds its own batch.)" + crlf;
  }
  t += std::string("Echo.") + crlf;
  // A number given after the menu's name chooses at once.
  std::string keys;
  for (size_t i = 0; i < n; ++i) {
    keys += std::to_string(i + 1);
    t += "If \"%1\"==\"" + std::to_string(i + 1) + "\" goto B" + std::to_string(i + 1) + crlf;
  }
  t += std::string("If not \"%1\"==\"\" goto Unknown") + crlf;
  // Windows 95 and 98 keep CHOICE in their command folder, which need not be on the path. The
  // path becomes that folder alone, as the restore batch sets it for Attrib: a longer one might
  // not fit the environment, and a CHOICE not found would leave an older program's errorlevel
  // to choose.
  t += "If not exist " + cmd + "\\CHOICE.COM goto Type" + crlf;
  t += "Path=" + cmd + crlf;
  t += "Choice /C:" + keys + "Q Restore which backup? Its number, or Q to quit " + crlf;
  // CHOICE answers the place of the key in its list, 255 for an error of its own.
  t += "If errorlevel " + std::to_string(n + 1) + " goto Quit" + crlf;
  for (size_t i = n; i >= 1; --i) t += "If errorlevel " + std::to_string(i) + " goto B" + std::to_string(i) + crlf;
  t += std::string("goto Quit") + crlf;
  t += std::string(":Type") + crlf;
  t += std::string("Echo   To restore one, type this menu's name and the backup's number, e.g. for 1:") + crlf;
  t += "Echo     " + p + "\\RESTORE 1" + crlf;
  t += std::string("goto End") + crlf;
  t += std::string(":Unknown") + crlf;
  t += std::string("Echo   This menu has no backup %1.") + crlf;
  t += std::string(":Quit") + crlf;
  t += std::string("Echo   Nothing was restored.") + crlf;
  t += std::string("goto End") + crlf;
  // The backup's own batch takes over; it does not come back here.
  for (size_t i = 0; i < n; ++i) {
    t += ":B" + std::to_string(i + 1) + crlf;
    t += batchOf(newestFirst[i]) + ".Bat" + crlf;
  }
  t += std::string(":End") + crlf;
  t += std::string("Echo on") + crlf;
  return t;
}

std::string WriteRestoreMenu(platform::Platform& platform, const std::string& parent, const std::string& winFolder) {
  platform::FileSystem& fs = platform.fs;
  const std::string path = parent + "\\" + kRestoreMenuName;
  const auto old = fs.ReadWholeFile(path);
  if (old && old->find(kMenuTitle) == std::string::npos) {
    return std::string("復元メニューを書きませんでした。同じ名前の別のファイルがあります。") + text::kCrLf + "  " + path;
  }
  std::vector<MenuBackup> backups;
  const uint32_t every = platform::kHidden | platform::kSystem | platform::kDirectory;
  for (const platform::DirEntry& e : fs.Find(parent + "\\*", every)) {
    if ((e.attributes & platform::kDirectory) == 0 || !IsDateName(e.name)) continue;
    const std::string folder = parent + "\\" + e.name;
    // Only a backup with its own batch can be restored from the menu (a restore floppy's has none).
    if (!Exists(fs, folder + "\\" + e.name + ".bat")) continue;
    backups.push_back({e.name, IsWholeBackup(platform, folder)});
  }
  std::sort(backups.begin(), backups.end(), [](const MenuBackup& a, const MenuBackup& b) { return a.name > b.name; });
  if (backups.empty()) {
    if (old && !fs.DeleteFile(path)) return std::string("古い復元メニューを削除できませんでした。") + text::kCrLf + "  " + path;
    return "";
  }
  const std::string dosParent = DosSpelling(fs, platform.codec, parent).value_or(parent);
  const std::string dosCommand = DosSpelling(fs, platform.codec, winFolder + "\\Command").value_or(winFolder + "\\Command");
  const std::string menu = BuildRestoreMenu(dosParent, dosCommand, backups);
  // COMMAND.COM would run a longer line cut short.
  for (size_t from = 0, at; (at = menu.find(text::kCrLf, from)) != std::string::npos; from = at + 2) {
    const auto bytes = platform.codec.ToSystem(menu.substr(from, at - from));
    if (!bytes || bytes->size() > kDosCommandLineLimit) {
      return std::string("復元メニューの行が DOS のコマンドラインの長さを超えるため、メニューを作れません。") + text::kCrLf +
             "  " + path;
    }
  }
  const auto bytes = platform.codec.ToSystem(menu);
  if (!bytes || !fs.WriteWholeFile(path, *bytes)) {
    return std::string("復元メニューを作成できませんでした。") + text::kCrLf + "  " + path;
  }
  return "";
}

}  // namespace nemuris::backup
