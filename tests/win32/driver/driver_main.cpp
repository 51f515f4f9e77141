// The driver as a command for scripts: waits for, answers, measures and closes the windows of
// a program running beside it.
//   nemuris-driver wait CAPTION [SECONDS]        a main window with that caption is shown
//   nemuris-driver answer TEXT BUTTON [SECONDS]  presses BUTTON on a box whose text holds TEXT
//   nemuris-driver boxes                         prints the text of every message box shown
//   nemuris-driver rect CAPTION                  prints the window's screen rectangle: x y w h
//   nemuris-driver close CAPTION                 asks the window to close
//   nemuris-driver settext CAPTION CONTROL TEXT  sets the text of a control of the main window
//   nemuris-driver check CAPTION CONTROL 0|1     sets a check box of the main window
//   nemuris-driver click CAPTION CONTROL         clicks a button of the main window
//   nemuris-driver gettext CAPTION CONTROL       prints the text of a control of the main window
//   nemuris-driver menu CAPTION MENU             chooses a menu item of the main window by its name
//   nemuris-driver children TITLE                prints the controls of any window with that title
//   nemuris-driver time-open CAPTION PATH COUNT  opens the list file PATH through the List menu's
//                                                dialog; prints the seconds from its Open button
//                                                until the list holds COUNT entries, and the
//                                                longest the window went without answering
//                                                (and, as a third number, when that began)
//   nemuris-driver time-check CAPTION            runs the check from the List menu; prints the
//                                                seconds until its report or message shows, and
//                                                the longest the window went without answering
// CONTROL is the control's name in the main window's design (TxtBackUpDir, CmdBackUp, ...).
// The exit code is 0 on success, 1 when the window or box did not come.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/frm_main_form.h"
#include "tests/win32/driver/driver.h"

using namespace nemuris::driver;

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

HWND MainControl(HWND main, const std::wstring& name) {
  const int id = ControlIdOf(nemuris::app::FrmMainSpec(), Narrow(name));
  return id < 0 ? nullptr : ChildById(main, id);
}

void PrintUtf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
}

// Asks the window something (nothing, or the list's count) and measures how long it takes to
// answer: a window that is busy without yielding answers only when it is done.
struct Probe {
  DWORD started = GetTickCount();
  DWORD longest = 0;
  DWORD longestAt = 0;  // when the longest wait began, from the start
  LRESULT Ask(HWND window, UINT msg) {
    DWORD_PTR result = 0;
    const DWORD before = GetTickCount();
    SendMessageTimeoutW(window, msg, 0, 0, SMTO_NORMAL, 600000, &result);
    if (GetTickCount() - before > longest) {
      longest = GetTickCount() - before;
      longestAt = before - started;
    }
    return static_cast<LRESULT>(result);
  }
  void Print() const {
    std::printf("%.2f %.2f %.2f\n", (GetTickCount() - started) / 1000.0, longest / 1000.0, longestAt / 1000.0);
  }
};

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
  if (verb == L"children" && argc >= 3) {
    HWND w = WaitWindow(any, L"", argv[2], 5000);
    if (w == nullptr) return 1;
    for (HWND h : Descendants(w)) {
      wchar_t line[64];
      swprintf(line, 64, L"%5d ", GetDlgCtrlID(h));
      PrintUtf8(line + ClassOf(h) + L" " + Text(h));
    }
    return 0;
  }
  if (verb == L"menu" && argc >= 4) {
    HWND w = WaitWindow(any, L"NemurisForm", argv[2], 5000);
    const int id = MenuIdOf(nemuris::app::FrmMainSpec(), Narrow(argv[3]));
    if (w == nullptr || id < 0) return 1;
    ChooseMenu(w, id);
    return 0;
  }
  if (verb == L"time-open" && argc >= 5) {
    HWND w = WaitWindow(any, L"NemurisForm", argv[2], 5000);
    HWND list = w != nullptr ? MainControl(w, L"LstBackUpFiles") : nullptr;
    if (list == nullptr) return 1;
    ChooseMenu(w, MenuIdOf(nemuris::app::FrmMainSpec(), "MnuListOpen"));
    HWND dialog = WaitWindow(any, L"#32770", L"リストファイルを開く", 10000);
    if (dialog == nullptr) return 1;
    SetDlgItemTextW(dialog, 0x47C, argv[3]);  // the file name box of the explorer-style dialog
    Sleep(200);
    Probe probe;
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    const LRESULT want = _wtoi(argv[4]);
    while (probe.Ask(list, LB_GETCOUNT) != want) {
      if (GetTickCount() - probe.started > 600000) return 1;
      Sleep(20);
    }
    probe.Ask(w, WM_NULL);
    probe.Print();
    return 0;
  }
  if (verb == L"time-check" && argc >= 3) {
    HWND w = WaitWindow(any, L"NemurisForm", argv[2], 5000);
    if (w == nullptr) return 1;
    Probe probe;
    ChooseMenu(w, MenuIdOf(nemuris::app::FrmMainSpec(), "MnuListTest"));
    for (;;) {
      probe.Ask(w, WM_NULL);
      HWND report = WaitWindow(any, L"", L"不正なファイル", 0);
      if (report != nullptr || WaitMessageBox(any, L"リスト中のファイル", 0) != nullptr) break;
      if (GetTickCount() - probe.started > 600000) return 1;
      Sleep(20);
    }
    probe.Print();
    return 0;
  }
  if ((verb == L"settext" || verb == L"check" || verb == L"click" || verb == L"gettext") && argc >= 4) {
    HWND w = WaitWindow(any, L"NemurisForm", argv[2], 5000);
    HWND c = w != nullptr ? MainControl(w, argv[3]) : nullptr;
    if (c == nullptr) return 1;
    if (verb == L"settext" && argc >= 5) {
      SendMessageW(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    } else if (verb == L"check" && argc >= 5) {
      SendMessageW(c, BM_SETCHECK, _wtoi(argv[4]) ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (verb == L"click") {
      PostMessageW(c, BM_CLICK, 0, 0);
    } else if (verb == L"gettext") {
      PrintUtf8(Text(c));
    } else {
      return 2;
    }
    return 0;
  }
  return 2;
}
