// Path pieces on UTF-8 text. Working on UTF-8 (never on code-page bytes) is what keeps a
// Shift-JIS trail byte 0x5C from ever being taken for a backslash.
#pragma once
#include <cstddef>
#include <string>

namespace nemuris::paths {

// The longest path the system's A functions take: MAX_PATH (260) bytes of the code page with
// the terminating NUL, so 259 bytes, a double-byte character counting two.
inline constexpr size_t kMaxPathBytes = 259;

// The text after the last backslash; empty when there is none or the path ends in one.
std::string PathFilePart(const std::string& path);
// The text up to and including the last backslash; empty when there is none.
std::string PathFolderPart(const std::string& path);

}  // namespace nemuris::paths
