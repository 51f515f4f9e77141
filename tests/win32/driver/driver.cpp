#include "tests/win32/driver/driver.h"

#include <algorithm>
#include <functional>

#include <shellapi.h>

namespace nemuris::driver {
namespace {

struct Search {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if ((s->pid == 0 || pid == s->pid) && IsWindowVisible(h)) s->found.push_back(h);
  return TRUE;
}

std::wstring StripAmpersand(std::wstring s) {
  s.erase(std::remove(s.begin(), s.end(), L'&'), s.end());
  return s;
}

struct ChildSearch {
  std::wstring cls;
  int nth;
  HWND found = nullptr;
};

BOOL CALLBACK FindChildByClass(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ChildSearch*>(lp);
  if (ClassOf(h) == s->cls && s->nth-- == 0) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

struct TextSearch {
  std::wstring text;
  bool found = false;
};

BOOL CALLBACK FindChildText(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<TextSearch*>(lp);
  if (Text(h).find(s->text) != std::wstring::npos) {
    s->found = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

Process Start(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder) {
  std::wstring command = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  Process p;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    CloseHandle(pi.hThread);
    p.handle = pi.hProcess;
    p.id = pi.dwProcessId;
    WaitForInputIdle(pi.hProcess, 10000);
  }
  return p;
}

DWORD WaitExit(const Process& p, DWORD timeoutMs) {
  if (WaitForSingleObject(p.handle, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = 0;
  GetExitCodeProcess(p.handle, &code);
  return code;
}

void Kill(const Process& p) {
  if (p.handle != nullptr && WaitForSingleObject(p.handle, 0) != WAIT_OBJECT_0) TerminateProcess(p.handle, 99);
}

std::vector<std::wstring> ListItems(HWND list) {
  std::vector<std::wstring> out;
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::wstring item(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(list, LB_GETTEXTLEN, i, 0))) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(wcslen(item.c_str()));
    out.push_back(item);
  }
  return out;
}

std::vector<HWND> Windows(const Process& p) {
  Search s{p.id, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitWindow(const Process& p, const std::wstring& className, const std::wstring& caption, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    for (HWND h : Windows(p)) {
      if ((className.empty() || ClassOf(h) == className) && (caption.empty() || Text(h) == caption)) return h;
    }
    if (p.handle != nullptr && WaitForSingleObject(p.handle, 100) == WAIT_OBJECT_0) return nullptr;
    if (p.handle == nullptr) Sleep(100);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

HWND WaitMessageBox(const Process& p, const std::wstring& text, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    for (HWND h : Windows(p)) {
      if (ClassOf(h) == L"#32770" && MessageBoxText(h).find(text) != std::wstring::npos) return h;
    }
    if (p.handle != nullptr && WaitForSingleObject(p.handle, 100) == WAIT_OBJECT_0) return nullptr;
    if (p.handle == nullptr) Sleep(100);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

std::wstring MessageBoxText(HWND box) {
  // A message box's text is its static control with id 0xFFFF; take the longest static text.
  std::wstring best;
  for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == L"Static") {
      std::wstring t = Text(c);
      if (t.size() > best.size()) best = t;
    }
  }
  return best;
}

bool PressButton(HWND dialog, const std::wstring& caption) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == L"Button" && StripAmpersand(Text(c)) == StripAmpersand(caption)) {
      PostMessageW(c, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

HWND ChildById(HWND parent, int id) {
  HWND direct = GetDlgItem(parent, id);
  if (direct != nullptr) return direct;
  // Controls inside frames and picture boxes are grandchildren.
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    HWND inner = ChildById(c, id);
    if (inner != nullptr) return inner;
  }
  return nullptr;
}

namespace {
BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}
}  // namespace

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> all;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

HWND ChildByClass(HWND parent, const std::wstring& className, int nth) {
  ChildSearch s{className, nth};
  EnumChildWindows(parent, FindChildByClass, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::wstring Text(HWND window) {
  wchar_t buf[4096] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, nullptr);
  return buf;
}

std::wstring ClassOf(HWND window) {
  wchar_t buf[256] = {};
  GetClassNameW(window, buf, 256);
  return buf;
}

RECT RectIn(HWND window, HWND parent) {
  RECT rc;
  GetWindowRect(window, &rc);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

void Close(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }

void ChooseMenu(HWND window, int commandId) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0); }

int ControlIdOf(const platform::FormSpec& form, const std::string& name, int index) {
  for (size_t i = 0; i < form.controls.size(); ++i) {
    if (form.controls[i].name == name && form.controls[i].index == index) return 1000 + static_cast<int>(i);
  }
  return -1;
}

int MenuIdOf(const platform::FormSpec& form, const std::string& name) {
  int id = 2000, found = -1;
  std::function<void(const std::vector<platform::MenuSpec>&)> walk = [&](const std::vector<platform::MenuSpec>& menus) {
    for (const auto& m : menus) {
      if (m.name == name) found = id;
      ++id;
      walk(m.items);
    }
  };
  walk(form.menus);
  return found;
}

BoxAnswerer::BoxAnswerer(DWORD processId, std::wstring text, std::wstring button)
    : processId_(processId), text_(std::move(text)), button_(std::move(button)) {
  thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

BoxAnswerer::~BoxAnswerer() {
  WaitForSingleObject(thread_, 15000);
  CloseHandle(thread_);
}

DWORD WINAPI BoxAnswerer::Run(void* self) {
  auto* a = static_cast<BoxAnswerer*>(self);
  Process p;
  p.id = a->processId_;
  p.handle = GetCurrentProcess();
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 10000) {
    for (HWND h : Windows(p)) {
      if (ClassOf(h) != L"#32770") continue;
      TextSearch s{a->text_};
      EnumChildWindows(h, FindChildText, reinterpret_cast<LPARAM>(&s));
      if (s.found) {
        a->seen_ = MessageBoxText(h);
        a->answered_ = PressButton(h, a->button_);
        return 0;
      }
    }
    Sleep(50);
  }
  return 0;
}

bool AnswerFileDialog(const Process& p, const std::wstring& title, const std::wstring& name, bool closes, DWORD timeoutMs) {
  HWND dialog = WaitWindow(p, L"#32770", title, timeoutMs);
  if (dialog == nullptr) return false;
  HWND edit = nullptr;
  for (HWND h : Descendants(dialog)) {
    if (GetDlgCtrlID(h) == 1148 && ClassOf(h) == L"Edit") edit = h;  // the file-name box
  }
  if (edit == nullptr) return false;
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  if (!closes) {
    Sleep(1000);
    return true;
  }
  const DWORD until = GetTickCount() + timeoutMs;
  while (IsWindow(dialog) && GetTickCount() < until) Sleep(50);
  return !IsWindow(dialog);
}

void RemoveFolderTree(const std::wstring& path) {
  SHFILEOPSTRUCTW op = {};
  const std::wstring from = path + L'\0' + L'\0';
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  SHFileOperationW(&op);
}

void DeleteRegistryTree(HKEY parent, const std::string& path) {
  HKEY key;
  if (RegOpenKeyA(parent, path.c_str(), &key) == ERROR_SUCCESS) {
    char name[256];
    while (RegEnumKeyA(key, 0, name, sizeof name) == ERROR_SUCCESS) DeleteRegistryTree(key, name);
    RegCloseKey(key);
  }
  RegDeleteKeyA(parent, path.c_str());
}

}  // namespace nemuris::driver
