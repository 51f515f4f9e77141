// The settings store: text values under HKEY_CURRENT_USER\Software\Kumotobi\<application>\<section>,
// read with a default of the reader's own, and the legacy per-application area that start-up
// clears. Nothing is cached: every reader asks at the moment it needs the value.
#pragma once
#include <string>

#include "platform/platform.h"

namespace nemuris::settings {

// Every caller passes this as the application.
inline constexpr const char* kApplication = "Nemuris";

// "Software\Kumotobi\<application>\<section>", below HKEY_CURRENT_USER.
std::string SectionKeyPath(const std::string& application, const std::string& section);
// "Software\Kumotobi\<application>": the key the Uninstall command removes.
std::string ProgramKeyPath(const std::string& application);

// The stored text, or `defaultText` when the value cannot be read. Never fails:
// - data of zero bytes is the empty text;
// - the text ends at its terminating NUL; data stored by someone else without one (or with
//   more NULs, as a REG_DWORD has) ends at its first NUL or at the end of the data;
// - data that is not valid text in the system code page (REG_BINARY junk, a cut double-byte
//   character) cannot be read as a setting and gives the default.
std::string RegReadText(platform::Platform& platform, const std::string& application, const std::string& section,
                        const std::string& valueName, const std::string& defaultText);

// Stores the text as a REG_SZ value in the system code page, creating the key when missing.
// Reports nothing to the user; the result says whether it was stored. A text that the code
// page cannot hold is not stored at all (the old value stays) rather than stored with '?'.
bool RegWriteText(platform::Platform& platform, const std::string& application, const std::string& section,
                  const std::string& valueName, const std::string& text);

// Deletes the program's key with all its sections. "Software\Kumotobi" itself stays.
void RemoveProgramKey(platform::Platform& platform, const std::string& application);

// Start-up's last step: when the legacy area holds a non-empty "Version" in section "set" for
// the program, everything it holds for the program is deleted. It is never written.
void ClearLegacySettings(platform::Platform& platform);

}  // namespace nemuris::settings
