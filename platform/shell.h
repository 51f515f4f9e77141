// The Windows shell: opening documents and addresses, moving and renaming files, and the
// folder browser.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nemuris::platform {

using WindowHandle = uintptr_t;

enum ShowCommand : int { kShowNormal = 5, kShowNoActivate = 4 };

class Shell {
 public:
  virtual ~Shell() = default;

  // ShellExecute; the result is the call's own (greater than 32 on success).
  virtual intptr_t Execute(WindowHandle owner, const std::string& verb, const std::string& file,
                           const std::string& parameters, const std::string& directory, int show) = 0;
  // Moves each file into `folder` (given without a trailing backslash), the shell's move with
  // flags 0: it shows its own progress and questions. 0 on success, the shell's result otherwise.
  virtual int MoveFiles(WindowHandle owner, const std::vector<std::string>& files, const std::string& folder) = 0;
  // The shell's rename of one file, flags 0. 0 on success.
  virtual int RenameFile(WindowHandle owner, const std::string& from, const std::string& to) = 0;
  // The folder browser (file-system folders only). Empty when cancelled or when the chosen
  // item has no file-system path.
  virtual std::string BrowseForFolder(WindowHandle owner, const std::string& title) = 0;
  // The user's StartUp folder as the shell names it, without a trailing backslash; empty when
  // the shell gives none.
  virtual std::string StartupFolder() = 0;
  // Makes (or replaces) the shortcut file `link` to the program `target`, started with
  // `arguments` in `workingFolder`, through the shell's link object. True when it was saved.
  virtual bool CreateShortcut(const std::string& link, const std::string& target, const std::string& arguments,
                              const std::string& workingFolder) = 0;
};

}  // namespace nemuris::platform
