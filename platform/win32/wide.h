// UTF-8 <-> UTF-16 for the wide Win32 entry points. The only place where the program's
// UTF-8 meets Windows' UTF-16.
#pragma once
#include <windows.h>

// The platform interfaces have members named like these Win32 macros; the macros would rename
// them in this layer only. Calls here use the W functions by their own names.
#undef DeleteFile
#undef GetDriveType
#undef GetDiskFreeSpace
#undef DrawText

#include <string>

namespace nemuris::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide, size_t length);

}  // namespace nemuris::win32
