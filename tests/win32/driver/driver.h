// The end-to-end driver: starts the real program, finds its windows and message boxes, and
// reads and presses their controls through window messages, as a user's hands would.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/form_design.h"

namespace nemuris::driver {

// A started program; an id of 0 stands for every process (windows of a program the driver did
// not start itself).
struct Process {
  HANDLE handle = nullptr;
  DWORD id = 0;
};

// Starts `exe` with `arguments` (the text after the program's name) in `folder`.
Process Start(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder = L"");
// Waits for the process to end; its exit code, or STILL_ACTIVE after the timeout.
DWORD WaitExit(const Process& p, DWORD timeoutMs);
void Kill(const Process& p);

// A visible top-level window of the process whose class and caption match (empty = any).
HWND WaitWindow(const Process& p, const std::wstring& className, const std::wstring& caption, DWORD timeoutMs);
// A message box (class #32770) of the process whose text contains `text`.
HWND WaitMessageBox(const Process& p, const std::wstring& text, DWORD timeoutMs);
// The message text of a box (its static text control).
std::wstring MessageBoxText(HWND box);
// Presses a button of a dialog or box by its caption ("OK", "はい(&Y)"; '&' may be left out).
bool PressButton(HWND dialog, const std::wstring& caption);
// Every visible top-level window of the process, for diagnostics.
std::vector<HWND> Windows(const Process& p);

HWND ChildById(HWND parent, int id);
// Every window inside `parent`, at any depth.
std::vector<HWND> Descendants(HWND parent);
HWND ChildByClass(HWND parent, const std::wstring& className, int nth = 0);
std::wstring Text(HWND window);
std::wstring ClassOf(HWND window);
// The items of a list box, in its order (another process's list box too).
std::vector<std::wstring> ListItems(HWND list);
// Screen rectangle of a window, in pixels, relative to `parent`'s client area.
RECT RectIn(HWND window, HWND parent);
// Fills the file-name box of the common file dialog with this caption and presses its OK
// button (Open or Save). False when no such dialog came. With `closes`, waits until the dialog
// has closed (false when it stays); a folder name makes it go into the folder and stay open.
bool AnswerFileDialog(const Process& p, const std::wstring& title, const std::wstring& name, bool closes, DWORD timeoutMs);
// Asks a window to close the way its close box does.
void Close(HWND window);
// Chooses a menu item by its command id, as a click on it does.
void ChooseMenu(HWND window, int commandId);

// Test clean-up: a folder with all it holds (through the shell, silently), and a registry key
// below `parent` with all its subkeys. Neither minds what is not there.
void RemoveFolderTree(const std::wstring& path);
void DeleteRegistryTree(HKEY parent, const std::string& path);

// The ids the toolkit gives a form's controls (1000 + the row in the design) and menu items
// (from 2000 in the menus' own order, each menu before its items); -1 when there is none.
int ControlIdOf(const platform::FormSpec& form, const std::string& name, int index = -1);
int MenuIdOf(const platform::FormSpec& form, const std::string& name);

// Runs `fn` in a thread that finds and answers a message box while the caller's thread is
// inside the call that shows it.
class BoxAnswerer {
 public:
  BoxAnswerer(DWORD processId, std::wstring text, std::wstring button);
  ~BoxAnswerer();
  bool answered() const { return answered_; }
  std::wstring seenText() const { return seen_; }

 private:
  static DWORD WINAPI Run(void* self);
  DWORD processId_;
  std::wstring text_, button_, seen_;
  volatile bool answered_ = false;
  HANDLE thread_ = nullptr;
};

}  // namespace nemuris::driver
