// The registry below HKEY_CURRENT_USER, and the legacy per-application settings area.
// Values cross this interface as raw bytes in the system code page; the settings store above
// converts them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace nemuris::platform {

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens the key, asks the data size, reads the data, closes the key. The type the registry
  // reports is not examined. Nothing when the key or value cannot be read.
  virtual std::optional<std::string> QueryValue(const std::string& keyPath, const std::string& valueName) = 0;
  // The number of a value stored as REG_DWORD (4 bytes); nothing when the value cannot be read or
  // is of another type. Settings are texts, but a user or a tool may store a number as a DWORD.
  virtual std::optional<uint32_t> QueryDwordValue(const std::string& keyPath, const std::string& valueName) = 0;
  // Opens the key or creates it (with the keys above it), stores `bytes` + one NUL as REG_SZ
  // and closes the key. False when the key could neither be opened nor created.
  virtual bool SetStringValue(const std::string& keyPath, const std::string& valueName, const std::string& bytes) = 0;
  // Deletes the key with all its subkeys and values.
  virtual bool DeleteKeyTree(const std::string& keyPath) = 0;
  virtual bool KeyExists(const std::string& keyPath) = 0;

  // Legacy settings area: application, section and value name, each value a text.
  virtual std::optional<std::string> LegacyQuery(const std::string& application, const std::string& section,
                                                 const std::string& valueName) = 0;
  virtual void LegacyDeleteApplication(const std::string& application) = 0;
};

}  // namespace nemuris::platform
