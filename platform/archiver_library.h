// The LZH archiver library, loaded at run time (Unlha32.dll).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/shell.h"

namespace nemuris::platform {

class ArchiverLibrary {
 public:
  virtual ~ArchiverLibrary() = default;

  // Loads the library when needed and calls UnlhaGetVersion; nothing when the library
  // cannot be loaded or lacks the function.
  virtual std::optional<int> GetVersion() = 0;
  // Runs one archiver command line (bytes in the system code page). 0 means success; a library
  // that cannot be loaded gives a non-zero result too.
  virtual int Run(WindowHandle owner, const std::string& commandLine) = 0;
};

}  // namespace nemuris::platform
