// The shell: open, move, rename and the folder browser.
#include "platform/win32/wide.h"

#include <shellapi.h>
#include <shlobj.h>

#include "core/paths.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

// A list of paths for SHFileOperation: each ended by a NUL, the whole by a second NUL.
std::string DoubleNulList(const std::vector<std::string>& paths) {
  std::string out;
  for (const auto& p : paths) {
    out += p;
    out += '\0';
  }
  out += '\0';
  return out;
}

// Works on UTF-8, where a backslash is always a separator, and makes each folder through the A call.
bool EnsureFolder(const std::string& folder) {
  const std::string sys = SysPath(folder);
  if (sys.empty()) return false;
  const DWORD a = GetFileAttributesA(sys.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t slash = folder.find_last_of('\\');
  if (slash != std::string::npos && slash > 2 && !EnsureFolder(folder.substr(0, slash))) return false;
  return CreateDirectoryA(sys.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

class Win32Shell : public platform::Shell {
 public:
  intptr_t Execute(platform::WindowHandle owner, const std::string& verb, const std::string& file,
                   const std::string& parameters, const std::string& directory, int show) override {
    const std::string v = Sys(verb), f = SysPath(file), p = Sys(parameters), d = SysPath(directory);
    return reinterpret_cast<intptr_t>(ShellExecuteA(reinterpret_cast<HWND>(owner), verb.empty() ? nullptr : v.c_str(),
                                                    f.c_str(), parameters.empty() ? nullptr : p.c_str(),
                                                    directory.empty() ? nullptr : d.c_str(), show));
  }

  int MoveFiles(platform::WindowHandle owner, const std::vector<std::string>& files, const std::string& folder) override {
    // Windows creates a missing destination folder and moves several files in one go; Wine
    // fails both with ERROR_CANCELLED. Making the folder first and naming one target per file
    // gives the same result on both.
    std::string dest = folder;
    while (dest.size() > 3 && dest.back() == '\\') dest.pop_back();
    if (!EnsureFolder(dest)) return ERROR_PATH_NOT_FOUND;
    std::vector<std::string> sources, targets;
    const std::string base = dest.back() == '\\' ? dest : dest + "\\";
    for (const auto& f : files) {
      sources.push_back(SysPath(f));
      targets.push_back(SysPath(base + paths::PathFilePart(f)));
      if (sources.back().empty() || targets.back().empty()) return ERROR_NO_UNICODE_TRANSLATION;
    }
    const std::string from = DoubleNulList(sources), to = DoubleNulList(targets);
    SHFILEOPSTRUCTA op = {};
    op.hwnd = reinterpret_cast<HWND>(owner);
    op.wFunc = FO_MOVE;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_MULTIDESTFILES;
    const int result = SHFileOperationA(&op);
    if (result == 0 && op.fAnyOperationsAborted) return ERROR_CANCELLED;
    return result;
  }

  int RenameFile(platform::WindowHandle owner, const std::string& from, const std::string& to) override {
    const std::string sysFrom = SysPath(from), sysTo = SysPath(to);
    if (sysFrom.empty() || sysTo.empty()) return ERROR_NO_UNICODE_TRANSLATION;
    const std::string f = DoubleNulList({sysFrom}), t = DoubleNulList({sysTo});
    SHFILEOPSTRUCTA op = {};
    op.hwnd = reinterpret_cast<HWND>(owner);
    op.wFunc = FO_RENAME;
    op.pFrom = f.c_str();
    op.pTo = t.c_str();
    const int result = SHFileOperationA(&op);
    if (result == 0 && op.fAnyOperationsAborted) return ERROR_CANCELLED;
    return result;
  }

  std::string BrowseForFolder(platform::WindowHandle owner, const std::string& title) override {
    const std::string t = Sys(title);
    BROWSEINFOA bi = {};
    bi.hwndOwner = reinterpret_cast<HWND>(owner);
    bi.lpszTitle = t.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST item = SHBrowseForFolderA(&bi);
    char path[MAX_PATH + 1] = {};
    if (item != nullptr) {
      SHGetPathFromIDListA(item, path);
      CoTaskMemFree(item);
    }
    return FromSys(path);
  }

  std::string StartupFolder() override {
    LPITEMIDLIST item = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_STARTUP, &item)) || item == nullptr) return "";
    char path[MAX_PATH + 1] = {};
    const BOOL found = SHGetPathFromIDListA(item, path);
    CoTaskMemFree(item);
    if (!found) return "";
    std::string folder = FromSys(path);
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
  }

  bool CreateShortcut(const std::string& link, const std::string& target, const std::string& arguments,
                      const std::string& workingFolder) override {
    const std::string sysLink = SysPath(link), sysTarget = SysPath(target), sysArgs = Sys(arguments),
                      sysFolder = SysPath(workingFolder);
    if (sysLink.empty() || sysTarget.empty()) return false;
    // IPersistFile names its file in UTF-16 on every Windows. The link's name has its exact
    // form in the code page (checked above), so its UTF-16 is the same whichever way it is made.
    const WideText wideLink = Wide(link);
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink)))) {
      return false;
    }
    bool saved = SUCCEEDED(shellLink->SetPath(sysTarget.c_str())) &&
                 SUCCEEDED(shellLink->SetArguments(sysArgs.c_str())) &&
                 SUCCEEDED(shellLink->SetWorkingDirectory(sysFolder.c_str()));
    IPersistFile* file = nullptr;
    if (saved && SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      saved = SUCCEEDED(file->Save(wideLink.c_str(), TRUE));
      file->Release();
    } else {
      saved = false;
    }
    shellLink->Release();
    return saved;
  }
};

}  // namespace

std::unique_ptr<platform::Shell> MakeShell() { return std::make_unique<Win32Shell>(); }

}  // namespace nemuris::win32
