// The system code page (CP_ACP: 932 on a Japanese system) through Windows' own tables.
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

class Win32TextCodec : public platform::TextCodec {
 public:
  std::optional<std::string> ToSystem(const std::string& utf8) override {
    const std::wstring w = Wide(utf8);
    if (w.empty()) return std::string();
    BOOL usedDefault = FALSE;
    // No best-fit mapping: a character the code page lacks must be an error, not a look-alike.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        &usedDefault);
    if (usedDefault) return std::nullopt;
    return out;
  }

  std::optional<std::string> FromSystem(const std::string& bytes) override {
    if (bytes.empty()) return std::string();
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return Utf8(w);
  }
};

}  // namespace

std::unique_ptr<platform::TextCodec> MakeTextCodec() { return std::make_unique<Win32TextCodec>(); }

}  // namespace nemuris::win32
