// The registry below HKEY_CURRENT_USER through the ANSI calls: the settings are REG_SZ texts
// in the system code page, so the bytes pass through unchanged.
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

#include <vector>

namespace nemuris::win32 {
namespace {

// Where per-application settings of the Windows 9x era were kept (application, section, value).
constexpr const char* kLegacyRoot = "Software\\VB and VBA Program Settings\\";

class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_ != nullptr) RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

std::optional<std::string> Query(const std::string& keyPath, const std::string& valueName) {
  Key key;
  if (RegOpenKeyA(HKEY_CURRENT_USER, keyPath.c_str(), key.out()) != ERROR_SUCCESS) return std::nullopt;
  DWORD size = 0;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<char> data(size + 1, '\0');
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::string(data.data(), size);
}

// RegDeleteKey on NT refuses a key with subkeys, so the subkeys go first.
bool DeleteTree(HKEY parent, const std::string& path) {
  {
    Key key;
    if (RegOpenKeyA(parent, path.c_str(), key.out()) != ERROR_SUCCESS) return false;
    char name[256];
    while (RegEnumKeyA(key.get(), 0, name, sizeof name) == ERROR_SUCCESS) {
      if (!DeleteTree(key.get(), name)) break;
    }
  }
  return RegDeleteKeyA(parent, path.c_str()) == ERROR_SUCCESS;
}

class Win32Registry : public platform::Registry {
 public:
  std::optional<std::string> QueryValue(const std::string& keyPath, const std::string& valueName) override {
    return Query(keyPath, valueName);
  }

  std::optional<uint32_t> QueryDwordValue(const std::string& keyPath, const std::string& valueName) override {
    Key key;
    if (RegOpenKeyA(HKEY_CURRENT_USER, keyPath.c_str(), key.out()) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
      return std::nullopt;
    }
    return value;
  }

  bool SetStringValue(const std::string& keyPath, const std::string& valueName, const std::string& bytes) override {
    Key key;
    if (RegOpenKeyA(HKEY_CURRENT_USER, keyPath.c_str(), key.out()) != ERROR_SUCCESS &&
        RegCreateKeyA(HKEY_CURRENT_USER, keyPath.c_str(), key.out()) != ERROR_SUCCESS) {
      return false;
    }
    // The data size counts the terminating NUL.
    return RegSetValueExA(key.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.c_str()),
                          static_cast<DWORD>(bytes.size() + 1)) == ERROR_SUCCESS;
  }

  bool DeleteKeyTree(const std::string& keyPath) override { return DeleteTree(HKEY_CURRENT_USER, keyPath); }

  bool KeyExists(const std::string& keyPath) override {
    Key key;
    return RegOpenKeyA(HKEY_CURRENT_USER, keyPath.c_str(), key.out()) == ERROR_SUCCESS;
  }

  std::optional<std::string> LegacyQuery(const std::string& application, const std::string& section,
                                         const std::string& valueName) override {
    auto data = Query(kLegacyRoot + application + "\\" + section, valueName);
    if (data && !data->empty() && data->back() == '\0') data->pop_back();
    return data;
  }

  void LegacyDeleteApplication(const std::string& application) override {
    DeleteTree(HKEY_CURRENT_USER, kLegacyRoot + application);
  }
};

}  // namespace

std::unique_ptr<platform::Registry> MakeRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace nemuris::win32
