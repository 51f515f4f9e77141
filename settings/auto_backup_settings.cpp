#include "settings/auto_backup_settings.h"

#include "core/files.h"
#include "core/numbers.h"
#include "settings/mod_regist.h"

namespace nemuris::settings {

int GenerationsSetting(platform::Platform& platform) {
  const std::string stored =
      RegReadText(platform, kApplication, "Settings", "Generations", std::to_string(kDefaultGenerations));
  const double n = numbers::ReadNumber(stored);
  if (n < 0 || n > kMostGenerations || n != static_cast<double>(static_cast<int>(n))) return kDefaultGenerations;
  return static_cast<int>(n);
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
