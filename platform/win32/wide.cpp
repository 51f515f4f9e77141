#include "platform/win32/wide.h"

#include <cstring>

namespace nemuris::win32 {
namespace {

WideText ToWide(UINT codePage, DWORD flags, const char* bytes, size_t length) {
  if (length == 0) return {};
  const int n = MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(length), nullptr, 0);
  if (n <= 0) return {};
  WideText out(static_cast<size_t>(n), L'\0');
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

// UTF-8 and UTF-16 are converted here, not with CP_UTF8: Windows 95 knows no CP_UTF8, and
// Windows 98 and Me convert only one way with it. A byte that starts no valid sequence (an
// overlong form, a surrogate, past U+10FFFF, a cut-off sequence) becomes U+FFFD.
WideText Wide(const std::string& utf8) {
  WideText out;
  out.reserve(utf8.size());
  const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char lead = b[i];
    int more = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) { out.push_back(static_cast<wchar_t>(lead)); ++i; continue; }
    if ((lead & 0xE0) == 0xC0) { more = 1; c = lead & 0x1F; least = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { more = 2; c = lead & 0x0F; least = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { more = 3; c = lead & 0x07; least = 0x10000; }
    else { out.push_back(L'\xFFFD'); ++i; continue; }
    size_t k = 1;
    for (; k <= static_cast<size_t>(more) && i + k < n && (b[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (b[i + k] & 0x3F);
    if (k <= static_cast<size_t>(more) || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(L'\xFFFD');
      i += k;  // the lead and the continuation bytes it took
      continue;
    }
    i += k;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

std::string Utf8(const wchar_t* wide, size_t length) {
  std::string out;
  out.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // half of a pair
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Utf8(std::wstring_view wide) { return Utf8(wide.data(), wide.size()); }

std::optional<std::string> SysExact(const std::string& utf8) {
  const WideText w = Wide(utf8);
  if (w.empty()) return utf8.empty() ? std::optional<std::string>(std::string()) : std::nullopt;
  BOOL usedDefault = FALSE;
  std::string out = FromWide(CP_ACP, w.data(), w.size(), &usedDefault);
  if (out.empty() || usedDefault) return std::nullopt;
  // A best-fit mapping (U+00A5 to 0x5C, say) converts back to another character: refused.
  if (ToWide(CP_ACP, 0, out.data(), out.size()) != w) return std::nullopt;
  return out;
}

std::string Sys(const std::string& utf8) {
  const WideText w = Wide(utf8);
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
