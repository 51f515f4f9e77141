#include "platform/win32/wide.h"

#include <cstring>

namespace nemuris::win32 {
namespace {

std::wstring ToWide(UINT codePage, DWORD flags, const char* bytes, size_t length) {
  if (length == 0) return {};
  const int n = MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(length), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(length), out.data(), n);
  return out;
}

std::string FromWide(UINT codePage, const wchar_t* wide, size_t length, BOOL* usedDefault) {
  if (length == 0) return {};
  // No flags: Windows 95/98 know none of the newer ones (WC_NO_BEST_FIT_CHARS among them).
  const int n = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, usedDefault);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide, static_cast<int>(length), out.data(), n, nullptr, usedDefault);
  return out;
}

}  // namespace

std::wstring Wide(const std::string& utf8) { return ToWide(CP_UTF8, 0, utf8.data(), utf8.size()); }

std::string Utf8(const wchar_t* wide, size_t length) { return FromWide(CP_UTF8, wide, length, nullptr); }

std::string Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

std::optional<std::string> SysExact(const std::string& utf8) {
  const std::wstring w = Wide(utf8);
  if (w.empty()) return utf8.empty() ? std::optional<std::string>(std::string()) : std::nullopt;
  BOOL usedDefault = FALSE;
  std::string out = FromWide(CP_ACP, w.data(), w.size(), &usedDefault);
  if (out.empty() || usedDefault) return std::nullopt;
  // A best-fit mapping (U+00A5 to 0x5C, say) converts back to another character: refused.
  if (ToWide(CP_ACP, 0, out.data(), out.size()) != w) return std::nullopt;
  return out;
}

std::string Sys(const std::string& utf8) {
  const std::wstring w = Wide(utf8);
  return FromWide(CP_ACP, w.data(), w.size(), nullptr);
}

std::string SysPath(const std::string& utf8) { return SysExact(utf8).value_or(std::string()); }

std::string FromSys(const char* bytes, size_t length) { return Utf8(ToWide(CP_ACP, 0, bytes, length)); }
std::string FromSys(const std::string& bytes) { return FromSys(bytes.data(), bytes.size()); }
std::string FromSys(const char* bytes) { return FromSys(bytes, std::strlen(bytes)); }

int SysCharCount(const std::string& bytes, size_t length) {
  int chars = 0;
  for (size_t i = 0; i < length && i < bytes.size(); ++i, ++chars) {
    if (IsDBCSLeadByte(static_cast<BYTE>(bytes[i])) && i + 1 < bytes.size()) ++i;
  }
  return chars;
}

size_t SysByteOffset(const std::string& bytes, int chars) {
  size_t i = 0;
  for (int c = 0; c < chars && i < bytes.size(); ++c) {
    i += (IsDBCSLeadByte(static_cast<BYTE>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
  }
  return i;
}

}  // namespace nemuris::win32
