// Path pieces on UTF-8 text. Working on UTF-8 (never on code-page bytes) is what keeps a
// Shift-JIS trail byte 0x5C from ever being taken for a backslash.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace nemuris::paths {

// The longest path the system's A functions take: MAX_PATH (260) bytes of the code page with
// the terminating NUL, so 259 bytes, a double-byte character counting two.
inline constexpr size_t kMaxPathBytes = 259;

// The text after the last backslash; empty when there is none or the path ends in one.
std::string PathFilePart(const std::string& path);
// The text up to and including the last backslash; empty when there is none.
std::string PathFolderPart(const std::string& path);

// The path as it fits a line, the usual way: whole when `fits` takes it, else with folders from
// its middle given as "..." ("C:\WINDOWS\...\Nemuris\20270103"). The drive and the last
// component always stay whole; the folders nearest the last are kept first, then those after
// the drive. A path too long even so keeps only the drive, "..." and its last component.
std::string ShortenPathMiddle(const std::string& path, const std::function<bool(const std::string&)>& fits);

}  // namespace nemuris::paths
