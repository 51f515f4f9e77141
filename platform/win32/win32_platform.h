// The Win32 realisation of every platform interface, bundled.
#pragma once
#include <memory>

#include "platform/platform.h"

namespace nemuris::win32 {

std::unique_ptr<platform::FileSystem> MakeFileSystem();
std::unique_ptr<platform::System> MakeSystem();
std::unique_ptr<platform::Registry> MakeRegistry();
std::unique_ptr<platform::Shell> MakeShell();
// The library in the folder `system` gives as the program's own.
std::unique_ptr<platform::ArchiverLibrary> MakeArchiverLibrary(platform::System& system);
std::unique_ptr<platform::TextCodec> MakeTextCodec();
std::unique_ptr<platform::Toolkit> MakeToolkit();

// Owns one of each and hands them out as the bundle the logic takes.
class Win32Platform {
 public:
  Win32Platform();
  platform::Platform& Get() { return platform_; }

 private:
  std::unique_ptr<platform::FileSystem> fs_;
  std::unique_ptr<platform::System> system_;
  std::unique_ptr<platform::Registry> registry_;
  std::unique_ptr<platform::Shell> shell_;
  std::unique_ptr<platform::ArchiverLibrary> archiver_;
  std::unique_ptr<platform::TextCodec> codec_;
  std::unique_ptr<platform::Toolkit> ui_;
  platform::Platform platform_;
};

}  // namespace nemuris::win32
