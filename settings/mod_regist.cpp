#include "settings/mod_regist.h"

namespace nemuris::settings {

std::string ProgramKeyPath(const std::string& application) { return "Software\\Kumotobi\\" + application; }

std::string SectionKeyPath(const std::string& application, const std::string& section) {
  return ProgramKeyPath(application) + "\\" + section;
}

std::string RegReadText(platform::Platform& platform, const std::string& application, const std::string& section,
                        const std::string& valueName, const std::string& defaultText) {
  const std::optional<std::string> data = platform.registry.QueryValue(SectionKeyPath(application, section), valueName);
  if (!data) return defaultText;
  // A NUL never occurs inside a Shift-JIS character, so cutting the bytes at the first one is
  // safe; it drops the terminator of a proper REG_SZ and whatever follows it in foreign data.
  const size_t nul = data->find('\0');
  const std::string bytes = nul == std::string::npos ? *data : data->substr(0, nul);
  if (bytes.empty()) return std::string();
  const std::optional<std::string> text = platform.codec.FromSystem(bytes);
  return text ? *text : defaultText;
}

bool RegWriteText(platform::Platform& platform, const std::string& application, const std::string& section,
                  const std::string& valueName, const std::string& text) {
  const std::optional<std::string> bytes = platform.codec.ToSystem(text);
  if (!bytes) return false;
  return platform.registry.SetStringValue(SectionKeyPath(application, section), valueName, *bytes);
}

void RemoveProgramKey(platform::Platform& platform, const std::string& application) {
  platform.registry.DeleteKeyTree(ProgramKeyPath(application));
}

void ClearLegacySettings(platform::Platform& platform) {
  const std::optional<std::string> version = platform.registry.LegacyQuery(kApplication, "set", "Version");
  if (!version || version->empty()) return;
  platform.registry.LegacyDeleteApplication(kApplication);
}

}  // namespace nemuris::settings
