// The system code page (CP_ACP: 932 on a Japanese system) through Windows' own tables.
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

class Win32TextCodec : public platform::TextCodec {
 public:
  // A character the code page lacks must be an error, not a look-alike.
  std::optional<std::string> ToSystem(const std::string& utf8) override { return SysExact(utf8); }

  std::optional<std::string> FromSystem(const std::string& bytes) override {
    if (bytes.empty()) return std::string();
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    if (n <= 0) {
      // A system that does not know the flag: bytes that are valid convert back unchanged.
      if (GetLastError() != ERROR_INVALID_FLAGS) return std::nullopt;
      const std::string utf8 = FromSys(bytes);
      if (SysExact(utf8) != bytes) return std::nullopt;
      return utf8;
    }
    WideText w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return Utf8(w);
  }
};

}  // namespace

std::unique_ptr<platform::TextCodec> MakeTextCodec() { return std::make_unique<Win32TextCodec>(); }

}  // namespace nemuris::win32
