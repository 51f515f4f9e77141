// The program's one test of a usable file.
#pragma once
#include <string>

#include "platform/file_system.h"

namespace nemuris {

// True when the path can be opened for reading as a file. A folder, an empty text and a
// missing file all give false; no error ever reaches the caller.
inline bool CanOpenFile(platform::FileSystem& fs, const std::string& path) {
  return !path.empty() && fs.CanOpenForRead(path);
}

}  // namespace nemuris
