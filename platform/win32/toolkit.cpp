// Message boxes, file dialogs, the event loop, the pointer and the beep.
#include "platform/win32/toolkit_internal.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace nemuris::win32 {
namespace {

constexpr const wchar_t* kApplicationTitle = L"ねむりす";

}  // namespace

Win32Toolkit::Win32Toolkit() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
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
  const std::wstring title = request.title.empty() ? std::wstring(kApplicationTitle) : Wide(request.title);
  // The box's own loop runs; the pointer over it must not stay an hourglass.
  const int answer = MessageBoxW(ownerWindow, Wide(request.text).c_str(), title.c_str(), flags);
  switch (answer) {
    case IDYES: return platform::MessageAnswer::Yes;
    case IDNO: return platform::MessageAnswer::No;
    case IDCANCEL: return platform::MessageAnswer::Cancel;
    default: return platform::MessageAnswer::Ok;
  }
}

platform::FileDialogResult Win32Toolkit::ShowFileDialog(platform::Form* owner, const platform::FileDialogRequest& request) {
  platform::FileDialogResult result;
  std::wstring filter = Wide(request.filter);
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter += L'\0';
  filter += L'\0';
  const size_t size = std::max(request.maxFileSize, 2);
  std::vector<wchar_t> buffer(size + 2, L'\0');
  const std::wstring initial = Wide(request.fileName);
  std::copy_n(initial.begin(), std::min(initial.size(), size - 1), buffer.begin());
  const std::wstring folder = Wide(request.initialFolder), title = Wide(request.title);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner != nullptr ? reinterpret_cast<HWND>(owner->Handle()) : ActiveOwner();
  ofn.lpstrFilter = request.filter.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(size);
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = request.flags;
  const BOOL ok = request.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) {
    const DWORD error = CommDlgExtendedError();
    result.errorCode = error;
    result.outcome = error == 0 ? platform::FileDialogResult::Outcome::Cancelled
                     : error == FNERR_BUFFERTOOSMALL ? platform::FileDialogResult::Outcome::BufferTooSmall
                                                     : platform::FileDialogResult::Outcome::Failed;
    return result;
  }
  // A multiple selection comes back as folder NUL name NUL name ... NUL NUL.
  size_t end = 0;
  while (end + 1 < buffer.size() && !(buffer[end] == L'\0' && buffer[end + 1] == L'\0')) ++end;
  result.outcome = platform::FileDialogResult::Outcome::Ok;
  result.fileName = Utf8(buffer.data(), end);
  return result;
}

void Win32Toolkit::Pump(MSG& msg) {
  HWND top = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  for (Win32Form* form : forms_) {
    if (form->hwnd() == top && IsWindowEnabled(top)) {
      if (form->PreTranslate(msg)) return;
      break;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Toolkit::Loop(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Pump(msg);
  }
}

void Win32Toolkit::DoEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Pump(msg);
  }
}

void Win32Toolkit::SetPointer(platform::Pointer pointer) {
  pointer_ = pointer;
  SetCursor(LoadCursorW(nullptr, pointer == platform::Pointer::Hourglass ? IDC_WAIT : IDC_ARROW));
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
