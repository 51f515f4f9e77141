// The driver as a command for scripts: waits for, answers, measures and closes the windows of
// a program running beside it.
//   nemuris-driver wait CAPTION [SECONDS]        a main window with that caption is shown
//   nemuris-driver answer TEXT BUTTON [SECONDS]  presses BUTTON on a box whose text holds TEXT
//   nemuris-driver boxes                         prints the text of every message box shown
//   nemuris-driver rect CAPTION                  prints the window's screen rectangle: x y w h
//   nemuris-driver close CAPTION                 asks the window to close
// The exit code is 0 on success, 1 when the window or box did not come.
#include <cstdio>
#include <string>

#include "tests/win32/driver/driver.h"

using namespace nemuris::driver;

namespace {

void PrintUtf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring verb = argv[1];
  const Process any{};
  auto seconds = [&](int at, DWORD fallback) { return argc > at ? static_cast<DWORD>(_wtoi(argv[at])) * 1000 : fallback; };
  if (verb == L"wait" && argc >= 3) {
    return WaitWindow(any, L"NemurisForm", argv[2], seconds(3, 30000)) != nullptr ? 0 : 1;
  }
  if (verb == L"answer" && argc >= 4) {
    HWND box = WaitMessageBox(any, argv[2], seconds(4, 10000));
    return box != nullptr && PressButton(box, argv[3]) ? 0 : 1;
  }
  if (verb == L"boxes") {
    for (HWND h : Windows(any)) {
      if (ClassOf(h) == L"#32770") PrintUtf8(MessageBoxText(h));
    }
    return 0;
  }
  if ((verb == L"rect" || verb == L"close") && argc >= 3) {
    HWND w = WaitWindow(any, L"NemurisForm", argv[2], 5000);
    if (w == nullptr) return 1;
    if (verb == L"close") {
      Close(w);
      return 0;
    }
    RECT rc;
    GetWindowRect(w, &rc);
    std::printf("%ld %ld %ld %ld\n", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    return 0;
  }
  return 2;
}
