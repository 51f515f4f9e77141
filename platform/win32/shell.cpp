// The shell: open, move, rename and the folder browser.
#include "platform/win32/wide.h"

#include <shellapi.h>
#include <shlobj.h>

#include "core/paths.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

// A list of paths for SHFileOperation: each ended by a NUL, the whole by a second NUL.
std::wstring DoubleNulList(const std::vector<std::wstring>& paths) {
  std::wstring out;
  for (const auto& p : paths) {
    out += p;
    out += L'\0';
  }
  out += L'\0';
  return out;
}

bool EnsureFolder(const std::wstring& folder) {
  const DWORD a = GetFileAttributesW(folder.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t slash = folder.find_last_of(L'\\');
  if (slash != std::wstring::npos && slash > 2 && !EnsureFolder(folder.substr(0, slash))) return false;
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

class Win32Shell : public platform::Shell {
 public:
  intptr_t Execute(platform::WindowHandle owner, const std::string& verb, const std::string& file,
                   const std::string& parameters, const std::string& directory, int show) override {
    const std::wstring v = Wide(verb), f = Wide(file), p = Wide(parameters), d = Wide(directory);
    return reinterpret_cast<intptr_t>(ShellExecuteW(reinterpret_cast<HWND>(owner), verb.empty() ? nullptr : v.c_str(),
                                                    f.c_str(), parameters.empty() ? nullptr : p.c_str(),
                                                    directory.empty() ? nullptr : d.c_str(), show));
  }

  int MoveFiles(platform::WindowHandle owner, const std::vector<std::string>& files, const std::string& folder) override {
    // Windows creates a missing destination folder and moves several files in one go; Wine
    // fails both with ERROR_CANCELLED. Making the folder first and naming one target per file
    // gives the same result on both.
    std::wstring dest = Wide(folder);
    while (dest.size() > 3 && dest.back() == L'\\') dest.pop_back();
    if (!EnsureFolder(dest)) return ERROR_PATH_NOT_FOUND;
    std::vector<std::wstring> sources, targets;
    const std::wstring base = dest.back() == L'\\' ? dest : dest + L"\\";
    for (const auto& f : files) {
      sources.push_back(Wide(f));
      targets.push_back(base + Wide(paths::PathFilePart(f)));
    }
    const std::wstring from = DoubleNulList(sources), to = DoubleNulList(targets);
    SHFILEOPSTRUCTW op = {};
    op.hwnd = reinterpret_cast<HWND>(owner);
    op.wFunc = FO_MOVE;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_MULTIDESTFILES;
    const int result = SHFileOperationW(&op);
    if (result == 0 && op.fAnyOperationsAborted) return ERROR_CANCELLED;
    return result;
  }

  int RenameFile(platform::WindowHandle owner, const std::string& from, const std::string& to) override {
    const std::wstring f = DoubleNulList({Wide(from)}), t = DoubleNulList({Wide(to)});
    SHFILEOPSTRUCTW op = {};
    op.hwnd = reinterpret_cast<HWND>(owner);
    op.wFunc = FO_RENAME;
    op.pFrom = f.c_str();
    op.pTo = t.c_str();
    const int result = SHFileOperationW(&op);
    if (result == 0 && op.fAnyOperationsAborted) return ERROR_CANCELLED;
    return result;
  }

  std::string BrowseForFolder(platform::WindowHandle owner, const std::string& title) override {
    const std::wstring t = Wide(title);
    BROWSEINFOW bi = {};
    bi.hwndOwner = reinterpret_cast<HWND>(owner);
    bi.lpszTitle = t.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST item = SHBrowseForFolderW(&bi);
    wchar_t path[MAX_PATH] = {};
    if (item != nullptr) {
      SHGetPathFromIDListW(item, path);
      CoTaskMemFree(item);
    }
    return Utf8(path, wcslen(path));
  }
};

}  // namespace

std::unique_ptr<platform::Shell> MakeShell() { return std::make_unique<Win32Shell>(); }

}  // namespace nemuris::win32
