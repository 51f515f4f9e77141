// The program's UTF-8 and Windows' system code page (CP_ACP, 932 on a Japanese system): the
// layer talks to Windows through the A entry points, as Windows 95/98/Me need, and converts here
// and nowhere else. UTF-16 appears only inside these conversions (MultiByteToWideChar and
// WideCharToMultiByte are real on every Windows).
#pragma once
#include <windows.h>

// The platform interfaces have members named like these Win32 macros; the macros would rename
// them in this layer only. Calls here use the A functions by their own names.
#undef DeleteFile
#undef GetDriveType
#undef GetDiskFreeSpace
#undef DrawText

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nemuris::win32 {

// UTF-16 text inside this layer. Its own allocator makes it a string type of its own, so only the
// members used here are compiled in: std::wstring would link the C++ library's whole prebuilt
// copy into a program that must stay small.
template <class T>
struct WideAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = WideAllocator<U>;
  };
  WideAllocator() = default;
  template <class U>
  WideAllocator(const WideAllocator<U>&) {}
};
using WideText = std::basic_string<wchar_t, std::char_traits<wchar_t>, WideAllocator<wchar_t>>;

WideText Wide(const std::string& utf8);
std::string Utf8(std::wstring_view wide);
std::string Utf8(const wchar_t* wide, size_t length);

// UTF-8 to the system code page, or nothing when a character has no form there (no best-fit
// look-alike either): for names and paths, where a stand-in would name another file.
std::optional<std::string> SysExact(const std::string& utf8);
// UTF-8 to the system code page for what Windows only shows (captions, list items, messages).
// The program's own texts all have a form there; anything else shows as the code page's default
// character.
std::string Sys(const std::string& utf8);
// A path for the A file functions. A path the code page cannot hold names no file the system
// can reach through them: it becomes an empty path, which every file function refuses.
std::string SysPath(const std::string& utf8);
// The system code page to UTF-8.
std::string FromSys(const char* bytes, size_t length);
std::string FromSys(const std::string& bytes);
std::string FromSys(const char* bytes);

// The code page's characters of `bytes`: a lead byte and its trail byte count as one.
int SysCharCount(const std::string& bytes, size_t length);
// The byte offset of character `chars` of `bytes` (its end when there are fewer).
size_t SysByteOffset(const std::string& bytes, int chars);

}  // namespace nemuris::win32
