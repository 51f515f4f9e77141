// Path pieces on UTF-8 text. Working on UTF-8 (never on code-page bytes) is what keeps a
// Shift-JIS trail byte 0x5C from ever being taken for a backslash.
#pragma once
#include <string>

namespace nemuris::paths {

// The text after the last backslash; empty when there is none or the path ends in one.
std::string PathFilePart(const std::string& path);
// The text up to and including the last backslash; empty when there is none.
std::string PathFolderPart(const std::string& path);

}  // namespace nemuris::paths
