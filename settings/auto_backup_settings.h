// What the automatic backup keeps in the settings: the number of dated backups it keeps
// (Settings\Generations), and whether it runs at all, which is the shortcut that starts it
// from the user's StartUp folder.
#pragma once
#include <optional>
#include <string>

#include "platform/platform.h"

namespace nemuris::settings {

inline constexpr int kDefaultGenerations = 5;
inline constexpr int kMostGenerations = 99;
// The shortcut in the StartUp folder, and the program and switch it starts.
inline constexpr const char* kAutoBackupShortcutName = "ねむりす 自動バックアップ.lnk";
inline constexpr const char* kProgramFileName = "nemuris.exe";
inline constexpr const char* kAutoBackupSwitch = "/B";

// A stored text of Settings\Generations as a number: whole decimal digits from 0 to 99, blanks
// (spaces, tabs) around them allowed; nothing for anything else ("1e3", "3.5", "-1", "", "100").
std::optional<int> ParseGenerations(const std::string& stored);
// Settings\Generations: 1 to 99 keeps that many, 0 keeps every backup. A text that
// ParseGenerations does not take, or a REG_DWORD past 99, gives the default; a REG_DWORD from
// 0 to 99 is that number. What this returns is what the automatic backup uses and the settings
// dialog shows.
int GenerationsSetting(platform::Platform& platform);

// The shortcut's path in the StartUp folder as the shell names it; empty when there is none.
std::string AutoBackupShortcutPath(platform::Platform& platform);
bool AutoBackupShortcutExists(platform::Platform& platform);
// Makes (or replaces) the shortcut to the program in `appFolder` with the switch. True when made.
bool MakeAutoBackupShortcut(platform::Platform& platform, const std::string& appFolder);
// Deletes the shortcut when it is there. True when it is gone.
bool RemoveAutoBackupShortcut(platform::Platform& platform);

}  // namespace nemuris::settings
