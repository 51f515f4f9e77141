// Message boxes, file dialogs, the event loop, the pointer and the beep.
#include "platform/win32/toolkit_internal.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

constexpr const char* kApplicationTitle = "ねむりす";

}  // namespace

Win32Toolkit::Win32Toolkit(CommonControls controls) {
  // InitCommonControlsEx came with the common controls 4.70 (Internet Explorer 3, Windows 95's
  // common controls update, NT 4, 98 and later); a bare Windows 95 has 4.00, which lacks it and
  // would not load a program that imports it. So it is looked up; where it is missing,
  // InitCommonControls registers the same classes, and toolbars take no image list (4.70 too).
  using InitEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  HMODULE comctl = GetModuleHandleA("comctl32.dll");
  const auto initEx = controls == CommonControls::AsInstalled && comctl != nullptr
                          ? reinterpret_cast<InitEx>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))
                          : nullptr;
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
  if (initEx != nullptr && initEx(&icc)) {
    toolbarImageLists_ = true;
  } else {
    InitCommonControls();
  }
  LARGE_INTEGER frequency = {};
  if (QueryPerformanceFrequency(&frequency)) ticksPerQuietSpan_ = frequency.QuadPart / 1000;
}

std::unique_ptr<platform::Form> Win32Toolkit::CreateForm(const platform::FormSpec& design, platform::FormHandlers handlers) {
  // The first form is the main window; later ones are its dialogs, owned by the active form.
  HWND owner = forms_.empty() ? nullptr : ActiveOwner();
  return std::make_unique<Win32Form>(*this, design, std::move(handlers), owner);
}

HWND Win32Toolkit::ActiveOwner() const {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if ((*it)->IsOpen() && IsWindowVisible((*it)->hwnd())) return (*it)->hwnd();
  }
  return forms_.empty() ? nullptr : forms_.back()->hwnd();
}

void Win32Toolkit::FormClosed(Win32Form* form) {
  const bool main = !forms_.empty() && forms_.front() == form;
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (main) PostQuitMessage(0);
}

platform::MessageAnswer Win32Toolkit::ShowMessage(platform::Form* owner, const platform::MessageRequest& request) {
  UINT flags = MB_SETFOREGROUND;
  switch (request.icon) {
    case platform::MessageIcon::Error: flags |= MB_ICONERROR; break;
    case platform::MessageIcon::Warning: flags |= MB_ICONWARNING; break;
    case platform::MessageIcon::Question: flags |= MB_ICONQUESTION; break;
    case platform::MessageIcon::Information: flags |= MB_ICONINFORMATION; break;
    default: break;
  }
  switch (request.buttons) {
    case platform::MessageButtons::Ok: flags |= MB_OK; break;
    case platform::MessageButtons::OkCancel: flags |= MB_OKCANCEL; break;
    case platform::MessageButtons::YesNo: flags |= MB_YESNO; break;
    case platform::MessageButtons::YesNoCancel: flags |= MB_YESNOCANCEL; break;
  }
  if (request.defaultButton == 1) flags |= MB_DEFBUTTON2;
  if (request.defaultButton == 2) flags |= MB_DEFBUTTON3;
  HWND ownerWindow = owner != nullptr ? reinterpret_cast<HWND>(owner->Handle()) : ActiveOwner();
  const std::string title = Sys(request.title.empty() ? std::string(kApplicationTitle) : request.title);
  // The box's own loop runs; the pointer over it must not stay an hourglass.
  const int answer = MessageBoxA(ownerWindow, Sys(request.text).c_str(), title.c_str(), flags);
  switch (answer) {
    case IDYES: return platform::MessageAnswer::Yes;
    case IDNO: return platform::MessageAnswer::No;
    case IDCANCEL: return platform::MessageAnswer::Cancel;
    default: return platform::MessageAnswer::Ok;
  }
}

platform::FileDialogResult Win32Toolkit::ShowFileDialog(platform::Form* owner, const platform::FileDialogRequest& request) {
  platform::FileDialogResult result;
  // The separators are replaced in UTF-8, before the conversion: '|' is never part of a character there.
  std::string filter = request.filter;
  std::replace(filter.begin(), filter.end(), '|', '\0');
  filter = Sys(filter);
  filter += '\0';
  filter += '\0';
  // The buffer counts bytes of the code page, as the A dialog does.
  const size_t size = std::max(request.maxFileSize, 2);
  std::vector<char> buffer(size + 2, '\0');
  const std::string initial = SysPath(request.fileName);
  std::copy_n(initial.begin(), std::min(initial.size(), size - 1), buffer.begin());
  const std::string folder = SysPath(request.initialFolder), title = Sys(request.title);
  OPENFILENAMEA ofn = {};
  // Windows 9x and NT 4 refuse the structure's Windows 2000 size; Windows 2000 and later show
  // their dialog's places bar only with it.
  const DWORD version = GetVersion();
  const bool nt5 = (version & 0x80000000u) == 0 && LOBYTE(LOWORD(version)) >= 5;
  ofn.lStructSize = nt5 ? sizeof ofn : OPENFILENAME_SIZE_VERSION_400A;
  ofn.hwndOwner = owner != nullptr ? reinterpret_cast<HWND>(owner->Handle()) : ActiveOwner();
  ofn.lpstrFilter = request.filter.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(size);
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = request.flags;
  const BOOL ok = request.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (!ok) {
    const DWORD error = CommDlgExtendedError();
    result.errorCode = error;
    result.outcome = error == 0 ? platform::FileDialogResult::Outcome::Cancelled
                     : error == FNERR_BUFFERTOOSMALL ? platform::FileDialogResult::Outcome::BufferTooSmall
                                                     : platform::FileDialogResult::Outcome::Failed;
    return result;
  }
  // The buffer still holds the preset name's tail past the chosen path's NUL (Windows 9x and
  // Wine leave it there). One chosen file is the text up to its first NUL. Only a multiple
  // selection (folder NUL name NUL ... NUL NUL) reads on: its first name starts right after
  // the folder's NUL, where a single file chosen in that dialog has its name inside the path.
  size_t end = std::find(buffer.begin(), buffer.begin() + size, '\0') - buffer.begin();
  const bool multiple = (request.flags & OFN_ALLOWMULTISELECT) != 0;
  if (multiple && ofn.nFileOffset == end + 1) {
    while (end + 1 < buffer.size() && !(buffer[end] == '\0' && buffer[end + 1] == '\0')) ++end;
  }
  // A result that runs to the buffer's end was cut short: a dialog that should have reported
  // the buffer too small handed over as much as fitted (Wine does).
  if (multiple && end + 2 > size) {
    result.outcome = platform::FileDialogResult::Outcome::BufferTooSmall;
    result.errorCode = FNERR_BUFFERTOOSMALL;
    return result;
  }
  result.outcome = platform::FileDialogResult::Outcome::Ok;
  result.fileName = FromSys(buffer.data(), end);
  return result;
}

void Win32Toolkit::Pump(MSG& msg) {
  // The top-level window of the message's window (GetAncestor is missing on Windows 95).
  HWND top = msg.hwnd;
  while (top != nullptr && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) != 0) top = GetParent(top);
  for (Win32Form* form : forms_) {
    if (form->hwnd() == top && IsWindowEnabled(top)) {
      if (form->PreTranslate(msg)) return;
      break;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

void Win32Toolkit::Loop(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Pump(msg);
  }
}

void Win32Toolkit::DoEvents() {
  bool handled = false;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      lastEmptyLook_ = kNoLook;
      return;
    }
    Pump(msg);
    handled = true;
  }
  LARGE_INTEGER now = {};
  lastEmptyLook_ = !handled && ticksPerQuietSpan_ > 0 && QueryPerformanceCounter(&now) ? now.QuadPart : kNoLook;
}

void Win32Toolkit::DoEventsBetweenItems() {
  // A long check yields after every entry, tens of thousands of times, and nearly always finds
  // nothing waiting. Each look at the queue is a round trip to the Wine server (35 us on a busy
  // machine, a third of an entry's whole cost), so a yield within a millisecond of a look that
  // found the queue empty returns at once; a look that found messages is followed by another
  // at the next yield.
  LARGE_INTEGER now = {};
  if (ticksPerQuietSpan_ > 0 && QueryPerformanceCounter(&now) && now.QuadPart - lastEmptyLook_ < ticksPerQuietSpan_) {
    return;
  }
  DoEvents();
}

void Win32Toolkit::SetPointer(platform::Pointer pointer) {
  pointer_ = pointer;
  SetCursor(LoadCursorA(nullptr, pointer == platform::Pointer::Hourglass ? IDC_WAIT : IDC_ARROW));
}

void Win32Toolkit::Beep() { MessageBeep(MB_OK); }

platform::ScreenArea Win32Toolkit::WorkArea() const {
  RECT rc = {};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &rc, 0)) {
    rc.right = GetSystemMetrics(SM_CXSCREEN);
    rc.bottom = GetSystemMetrics(SM_CYSCREEN);
  }
  return {TwipsX(rc.left), TwipsY(rc.top), TwipsX(rc.right - rc.left), TwipsY(rc.bottom - rc.top)};
}

double Win32Toolkit::TwipsPerPixelX() const { return 1440.0 / ScreenDpi(LOGPIXELSX); }
double Win32Toolkit::TwipsPerPixelY() const { return 1440.0 / ScreenDpi(LOGPIXELSY); }

void Win32Toolkit::Run(platform::Form& mainForm) {
  Loop([&mainForm] { return !mainForm.IsOpen(); });
}

std::unique_ptr<platform::Toolkit> MakeToolkit() { return std::make_unique<Win32Toolkit>(); }

}  // namespace nemuris::win32
