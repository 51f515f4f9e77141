#include "settings/auto_backup_settings.h"

#include <algorithm>

#include "core/files.h"
#include "settings/mod_regist.h"

namespace nemuris::settings {

std::optional<int> ParseGenerations(const std::string& stored) {
  const size_t first = stored.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const std::string digits = stored.substr(first, stored.find_last_not_of(" \t") - first + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // Leading zeros add nothing; past them more than two digits is past 99 (and no overflow).
  const size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
  if (digits.size() - significant > 2) return std::nullopt;
  int n = 0;
  for (size_t i = significant; i < digits.size(); ++i) n = n * 10 + (digits[i] - '0');
  return n;
}

int GenerationsSetting(platform::Platform& platform) {
  // A number some tool stored as a DWORD is read as the number, not as its bytes.
  const std::optional<uint32_t> dword = platform.registry.QueryDwordValue(SectionKeyPath(kApplication, "Settings"), "Generations");
  if (dword) return *dword <= static_cast<uint32_t>(kMostGenerations) ? static_cast<int>(*dword) : kDefaultGenerations;
  const std::string stored =
      RegReadText(platform, kApplication, "Settings", "Generations", std::to_string(kDefaultGenerations));
  return ParseGenerations(stored).value_or(kDefaultGenerations);
}

std::string AutoBackupShortcutPath(platform::Platform& platform) {
  const std::string folder = platform.shell.StartupFolder();
  if (folder.empty()) return "";
  return folder + "\\" + kAutoBackupShortcutName;
}

bool AutoBackupShortcutExists(platform::Platform& platform) {
  const std::string link = AutoBackupShortcutPath(platform);
  return !link.empty() && CanOpenFile(platform.fs, link);
}

bool MakeAutoBackupShortcut(platform::Platform& platform, const std::string& appFolder) {
  const std::string link = AutoBackupShortcutPath(platform);
  if (link.empty()) return false;
  return platform.shell.CreateShortcut(link, appFolder + "\\" + kProgramFileName, kAutoBackupSwitch, appFolder);
}

bool RemoveAutoBackupShortcut(platform::Platform& platform) {
  if (!AutoBackupShortcutExists(platform)) return true;
  return platform.fs.DeleteFile(AutoBackupShortcutPath(platform));
}

}  // namespace nemuris::settings
