// A form of the designer realised as a top-level window with its child controls and menus.
#include "platform/win32/toolkit_internal.h"

#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/win32/wide.h"

namespace nemuris::win32 {
namespace {

constexpr int kFirstControlId = 1000;
constexpr int kFirstMenuId = 2000;
constexpr int kFirstToolbarId = 3000;

bool ParseShortcut(const std::string& s, ACCEL& accel) {
  accel = {};
  accel.fVirt = FVIRTKEY;
  std::string key = s;
  if (key.rfind("Ctrl+", 0) == 0) {
    accel.fVirt |= FCONTROL;
    key = key.substr(5);
  }
  if (key.rfind("Shift+", 0) == 0) {
    accel.fVirt |= FSHIFT;
    key = key.substr(6);
  }
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
    accel.key = static_cast<WORD>(key[0]);
  } else if (key == "Del") {
    accel.key = VK_DELETE;
  } else if (key.size() >= 2 && key[0] == 'F') {
    accel.key = static_cast<WORD>(VK_F1 + std::stoi(key.substr(1)) - 1);
  } else {
    return false;
  }
  return true;
}

// The access key of a caption: the character after a single '&' (worked out in UTF-8, where no
// byte of a Japanese character is an '&'); access keys are letters and digits.
char AccessKey(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (caption[i + 1] == '&') {
        ++i;
        continue;
      }
      const char c = caption[i + 1];
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  return 0;
}

LRESULT CALLBACK FormProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  if (form == nullptr || form->hwnd() == nullptr) return DefWindowProcA(h, msg, wp, lp);
  return form->WndProc(msg, wp, lp);
}

}  // namespace

void RegisterWindowClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "NemurisForm";
  wc.hIcon = LoadIconA(inst, MAKEINTRESOURCEA(1));
  RegisterClassExA(&wc);
  WNDCLASSEXA child = {};
  child.cbSize = sizeof child;
  child.lpfnWndProc = DefWindowProcA;
  child.hInstance = inst;
  child.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  child.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  child.lpszClassName = "NemurisPicture";
  RegisterClassExA(&child);
  child.lpszClassName = "NemurisHolder";
  RegisterClassExA(&child);
}

Win32Form::Win32Form(Win32Toolkit& toolkit, const platform::FormSpec& design, platform::FormHandlers handlers, HWND owner)
    : toolkit_(toolkit), design_(design), handlers_(std::move(handlers)), owner_(owner) {
  RegisterWindowClasses();
  font_ = MakeFont(design_.font.value_or(platform::FontSpec{"ＭＳ Ｐゴシック", 9, false, false}));
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (design_.minButton ? WS_MINIMIZEBOX : 0) |
                (design_.maxButton ? WS_MAXIMIZEBOX : 0);
  DWORD ex = design_.acceptsDrops ? WS_EX_ACCEPTFILES : 0;
  if (design_.border == platform::BorderStyle::FixedToolWindow) ex |= WS_EX_TOOLWINDOW;
  if (design_.border == platform::BorderStyle::FixedDialog) ex |= WS_EX_DLGMODALFRAME;
  BuildMenus();
  RECT rc = {0, 0, PixelsX(design_.clientWidth), PixelsY(design_.clientHeight)};
  AdjustWindowRectEx(&rc, style, menuBar_ != nullptr, ex);
  // Forms without a taskbar button are owned by the window that opens them.
  int x = PixelsX(design_.left), y = PixelsY(design_.top);
  if (design_.clientPosition) {
    x += rc.left;  // the frame lies left of and above the inner area
    y += rc.top;
  }
  if (design_.systemPosition) x = y = CW_USEDEFAULT;
  hwnd_ = CreateWindowExA(ex, "NemurisForm", Sys(design_.caption).c_str(), style, x, y, rc.right - rc.left,
                          rc.bottom - rc.top, owner_, menuBar_, GetModuleHandleA(nullptr), this);
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  // Containers first, so that the controls inside them have their parent window.
  std::vector<const platform::ControlSpec*> order;
  for (const auto& c : design_.controls) order.push_back(&c);
  std::stable_partition(order.begin(), order.end(), [](const platform::ControlSpec* c) { return c->container.empty(); });
  for (const auto* c : order) {
    const int id = kFirstControlId + static_cast<int>(c - design_.controls.data());
    HWND parent = c->container.empty() ? hwnd_ : ContainerWindow(c->container, c->containerIndex);
    controls_.push_back(std::make_unique<Win32Control>(*this, *c, parent, id));
  }
  // The design's stacking: a control declared later lies above one declared earlier.
  for (const auto& c : design_.controls) {
    SetWindowPos(static_cast<Win32Control&>((*this)(c.name, c.index)).hwnd(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  toolkit_.FormOpened(this);
}

Win32Form::~Win32Form() {
  if (open_) Close();
  if (accel_ != nullptr) DestroyAcceleratorTable(accel_);
  for (auto& m : menus_) {
    if (!m->visible && m->popup != nullptr) DestroyMenu(m->popup);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void Win32Form::BuildMenus() {
  if (design_.menus.empty()) return;
  menuBar_ = CreateMenu();
  std::vector<ACCEL> accels;
  int nextId = kFirstMenuId;
  std::function<std::unique_ptr<MenuNode>(const platform::MenuSpec&, MenuNode*)> build =
      [&](const platform::MenuSpec& s, MenuNode* parent) {
        auto node = std::make_unique<MenuNode>();
        node->design = s;
        node->parent = parent;
        node->visible = s.visible;
        node->id = nextId++;
        menuById_[node->id] = node.get();
        ACCEL a;
        if (!s.shortcut.empty() && ParseShortcut(s.shortcut, a)) {
          a.cmd = static_cast<WORD>(node->id);
          accels.push_back(a);
        }
        if (!s.items.empty()) {
          node->popup = CreatePopupMenu();
          for (const auto& item : s.items) node->children.push_back(build(item, node.get()));
          RebuildMenu(*node);
        }
        return node;
      };
  for (const auto& top : design_.menus) {
    menus_.push_back(build(top, nullptr));
    MenuNode& node = *menus_.back();
    if (node.visible) AppendMenuA(menuBar_, MF_POPUP, reinterpret_cast<UINT_PTR>(node.popup), Sys(node.design.caption).c_str());
  }
  if (!accels.empty()) accel_ = CreateAcceleratorTableA(accels.data(), static_cast<int>(accels.size()));
}

void Win32Form::RebuildMenu(MenuNode& node) {
  // Win32 menus have no hidden items: the visible ones are laid out again.
  while (GetMenuItemCount(node.popup) > 0) RemoveMenu(node.popup, 0, MF_BYPOSITION);
  for (const auto& child : node.children) {
    if (!child->visible) continue;
    if (child->design.caption == "-") {
      AppendMenuA(node.popup, MF_SEPARATOR, child->id, nullptr);
    } else if (child->popup != nullptr) {
      AppendMenuA(node.popup, MF_POPUP, reinterpret_cast<UINT_PTR>(child->popup), Sys(child->design.caption).c_str());
    } else {
      std::string caption = child->design.caption;
      if (!child->design.shortcut.empty()) caption += "\t" + child->design.shortcut;
      AppendMenuA(node.popup, MF_STRING, child->id, Sys(caption).c_str());
    }
  }
}

MenuNode* Win32Form::FindMenu(const std::string& name) const {
  for (const auto& [id, node] : menuById_) {
    if (node->design.name == name) return node;
  }
  return nullptr;
}

void Win32Form::SetMenuVisible(const std::string& menu, bool visible) {
  MenuNode* node = FindMenu(menu);
  if (node == nullptr || node->visible == visible) return;
  node->visible = visible;
  if (node->parent != nullptr) RebuildMenu(*node->parent);
}

bool Win32Form::MenuVisible(const std::string& menu) const {
  MenuNode* node = FindMenu(menu);
  return node != nullptr && node->visible;
}

void Win32Form::PopupMenu(const std::string& menu) {
  MenuNode* node = FindMenu(menu);
  if (node == nullptr || node->popup == nullptr) return;
  POINT pt;
  GetCursorPos(&pt);
  TrackPopupMenu(node->popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd_, nullptr);
}

platform::Control& Win32Form::operator()(const std::string& name, int index) {
  for (auto& c : controls_) {
    if (c->Design().name == name && c->Design().index == index) return *c;
  }
  throw std::out_of_range(design_.name + " has no control " + name);
}

HWND Win32Form::ContainerWindow(const std::string& name, int index) {
  for (auto& c : controls_) {
    if (c->Design().name == name && c->Design().index == index) return c->hwnd();
  }
  return hwnd_;
}

Win32Control* Win32Form::ControlById(int id) {
  for (auto& c : controls_) {
    if (c->id() == id) return c.get();
  }
  return nullptr;
}

Win32Control* Win32Form::ControlByHwnd(HWND h) {
  for (auto& c : controls_) {
    if (c->hwnd() == h || c->inner() == h) return c.get();
  }
  return nullptr;
}

void Win32Form::RegisterTooltip(HWND control, const std::string& text) {
  static std::vector<std::string> texts;  // tooltips keep a pointer to their text
  texts.push_back(Sys(text));
  TOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  // No TTF_SUBCLASS: the tooltip's own subclass looks its data up in a window property on every
  // message to the control, a round trip to the Wine server each time. The controls relay their
  // mouse messages themselves.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = hwnd_;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = texts.back().data();
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void Win32Form::RelayToTooltip(HWND control, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m = {control, msg, wp, lp, 0, {0, 0}};
  SendMessageA(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

void Win32Form::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  // The focus goes where the program put it before showing, else to the first control of the
  // tab order, as a form does when it opens.
  if (focusOnShow_ != nullptr) {
    ::SetFocus(focusOnShow_);
    focusOnShow_ = nullptr;
  } else {
    HWND focus = GetFocus();
    if (focus == nullptr || focus == hwnd_ || !IsChild(hwnd_, focus)) MoveFocus(false);
  }
  UpdateWindow(hwnd_);
}

void Win32Form::ShowModal() {
  HWND owner = owner_;
  if (owner != nullptr) EnableWindow(owner, FALSE);
  Show();
  toolkit_.Loop([this] { return !open_; });
  if (owner != nullptr) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
}

void Win32Form::Close() {
  if (!open_) return;
  open_ = false;
  if (owner_ != nullptr) EnableWindow(owner_, TRUE);
  HWND h = hwnd_;
  toolkit_.FormClosed(this);
  DestroyWindow(h);
}

bool Win32Form::RequestClose() {
  if (handlers_.queryClose && !handlers_.queryClose()) return false;
  Close();
  return true;
}

namespace {

// Where the window stands, or while minimised (far off the screen, at -32000) or maximised,
// where it stands again once restored.
RECT RestoredRect(HWND h) {
  RECT rc;
  GetWindowRect(h, &rc);
  if (!IsIconic(h) && !IsZoomed(h)) return rc;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(h, &placement)) return rc;
  // The normal position counts from the work area's corner, not the screen's.
  RECT area = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  rc = placement.rcNormalPosition;
  OffsetRect(&rc, area.left, area.top);
  return rc;
}

}  // namespace

int Win32Form::Left() const { return TwipsX(RestoredRect(hwnd_).left); }
int Win32Form::Top() const { return TwipsY(RestoredRect(hwnd_).top); }

int Win32Form::Width() const {
  const RECT rc = RestoredRect(hwnd_);
  return TwipsX(rc.right - rc.left);
}

int Win32Form::Height() const {
  const RECT rc = RestoredRect(hwnd_);
  return TwipsY(rc.bottom - rc.top);
}

void Win32Form::MoveTo(int left, int top) {
  SetWindowPos(hwnd_, nullptr, PixelsX(left), PixelsY(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

double Win32Form::TextWidthTwips(const std::string& text) const {
  return MeasureText(hwnd_, font_, text).cx * 1440.0 / ScreenDpi(LOGPIXELSX);
}

void Win32Form::Click(Win32Control& c) {
  if (!c.Enabled()) return;
  if (c.Design().kind == platform::ControlKind::OptionButton) c.SetValue(1);
  if (handlers_.click) handlers_.click(c.Design().name, c.Design().index);
}

void Win32Form::MoveFocus(bool backwards) {
  std::vector<Win32Control*> stops;
  for (auto& c : controls_) {
    const auto kind = c->Design().kind;
    if (c->Design().tabIndex < 0 || kind == platform::ControlKind::Label || kind == platform::ControlKind::Frame ||
        kind == platform::ControlKind::PictureBox || kind == platform::ControlKind::StatusBar ||
        kind == platform::ControlKind::Toolbar || kind == platform::ControlKind::Image) {
      continue;
    }
    if (!IsWindowVisible(c->hwnd()) || !IsWindowEnabled(c->hwnd())) continue;
    stops.push_back(c.get());
  }
  if (stops.empty()) return;
  std::stable_sort(stops.begin(), stops.end(),
                   [](Win32Control* a, Win32Control* b) { return a->Design().tabIndex < b->Design().tabIndex; });
  HWND focus = GetFocus();
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i) {
    if (stops[i]->hwnd() == focus) at = i;
  }
  size_t next;
  if (at == stops.size()) {
    next = backwards ? stops.size() - 1 : 0;
  } else {
    next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  }
  stops[next]->SetFocus();
  if (stops[next]->Design().kind == platform::ControlKind::TextBox) SendMessageA(stops[next]->hwnd(), EM_SETSEL, 0, -1);
}

bool Win32Form::PreTranslate(MSG& msg) {
  if (accel_ != nullptr && TranslateAcceleratorA(hwnd_, accel_, &msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    Win32Control* focused = ControlByHwnd(GetFocus());
    if (msg.wParam == VK_RETURN) {
      // A text box that takes lines keeps Enter; a read-only one (a report) has no use for it,
      // so there Enter presses the default button, as everywhere else in the dialog.
      if (focused != nullptr && focused->Design().multiLine && !focused->Design().readOnly) return false;
      if (focused != nullptr && focused->Design().kind == platform::ControlKind::Button) {
        Click(*focused);
        return true;
      }
      for (auto& c : controls_) {
        if (c->Design().isDefault) {
          if (c->Visible() && c->Enabled()) Click(*c);
          return true;
        }
      }
      return false;
    }
    if (msg.wParam == VK_ESCAPE) {
      // The cancel button answers Esc even while another control covers it.
      for (auto& c : controls_) {
        if (c->Design().isCancel) {
          if (c->Enabled()) Click(*c);
          return true;
        }
      }
      return false;
    }
    if (msg.wParam == VK_TAB) {
      MoveFocus(GetKeyState(VK_SHIFT) < 0);
      return true;
    }
  }
  // Access keys are taken from the character Alt+letter makes, as the system's dialogs do: the
  // key-down itself goes on to the default window procedure, which then knows that Alt was not
  // pressed alone and leaves the menu bar alone when Alt is released (else the menu bar takes
  // the keys typed next). A character no control claims goes on to the menus.
  if (msg.message == WM_SYSCHAR && msg.wParam < 0x80) {
    const char typed = static_cast<char>(msg.wParam);
    const char key = typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
    if (!((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))) return false;
    // The shown controls with this key, in tab order. Shown means the whole chain of
    // containers is shown, not just the control's own style.
    std::vector<Win32Control*> owners;
    for (auto& c : controls_) {
      const auto kind = c->Design().kind;
      if (kind != platform::ControlKind::Label && kind != platform::ControlKind::CheckBox &&
          kind != platform::ControlKind::Button && kind != platform::ControlKind::OptionButton) {
        continue;
      }
      if (AccessKey(c->Design().text) == key && IsWindowVisible(c->hwnd()) && c->Enabled()) owners.push_back(c.get());
    }
    if (owners.empty()) return false;
    std::stable_sort(owners.begin(), owners.end(),
                     [](Win32Control* a, Win32Control* b) { return a->Design().tabIndex < b->Design().tabIndex; });
    // A label's access key goes to the control after it in the tab order.
    auto target = [&](Win32Control* c) -> Win32Control* {
      if (c->Design().kind != platform::ControlKind::Label) return c;
      Win32Control* best = nullptr;
      for (auto& d : controls_) {
        if (d->Design().tabIndex > c->Design().tabIndex && (best == nullptr || d->Design().tabIndex < best->Design().tabIndex) &&
            IsWindowVisible(d->hwnd()) && d->Enabled()) {
          best = d.get();
        }
      }
      return best;
    };
    if (owners.size() > 1) {
      // Several shown controls share the key: as in the system's dialogs, each press moves the
      // focus to the next of them after the focused control and presses none.
      Win32Control* focused = ControlByHwnd(GetFocus());
      const int from = focused != nullptr ? focused->Design().tabIndex : -1;
      Win32Control* next = owners.front();
      for (Win32Control* c : owners) {
        Win32Control* t = target(c);
        if (t != nullptr && t != focused && t->Design().tabIndex > from) {
          next = c;
          break;
        }
      }
      if (Win32Control* t = target(next)) t->SetFocus();
      return true;
    }
    Win32Control* c = owners.front();
    switch (c->Design().kind) {
      case platform::ControlKind::Label:
        if (Win32Control* t = target(c)) t->SetFocus();
        break;
      case platform::ControlKind::CheckBox:
        c->SetValue(c->Value() ? 0 : 1);
        Click(*c);
        break;
      default:  // a button or an option button
        Click(*c);
        break;
    }
    return true;
  }
  return false;
}

LRESULT Win32Form::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      if (id > kFirstToolbarId && id < kFirstToolbarId + 100) {
        if (handlers_.toolbarButton) handlers_.toolbarButton(id - kFirstToolbarId);
        return 0;
      }
      if (lp == 0) {  // a menu item (code 0) or an accelerator (code 1)
        auto it = menuById_.find(id);
        if (it != menuById_.end() && it->second->design.caption != "-" && handlers_.menu) handlers_.menu(it->second->design.name);
        return 0;
      }
      Win32Control* c = ControlById(id);
      if (c == nullptr) break;
      const auto kind = c->Design().kind;
      if (code == BN_CLICKED && (kind == platform::ControlKind::Button || kind == platform::ControlKind::CheckBox ||
                                 kind == platform::ControlKind::OptionButton)) {
        Click(*c);
      } else if (code == STN_CLICKED && (kind == platform::ControlKind::Label || kind == platform::ControlKind::Image)) {
        if (handlers_.click) handlers_.click(c->Design().name, c->Design().index);
      } else if (code == LBN_SELCHANGE && handlers_.selectionChange) {
        handlers_.selectionChange(c->Design().name, c->Design().index);
      }
      return 0;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      Win32Control* c = ControlByHwnd(hdr->hwndFrom);
      if (c != nullptr && c->Design().kind == platform::ControlKind::TabStrip && hdr->code == TCN_SELCHANGE &&
          handlers_.click) {
        handlers_.click(c->Design().name, c->Design().index);
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      Win32Control* c = ControlByHwnd(reinterpret_cast<HWND>(lp));
      HDC dc = reinterpret_cast<HDC>(wp);
      if (c == nullptr) break;
      if (c->Design().foreColour != platform::kDefaultColour || c->ForeColour() != platform::kDefaultColour) {
        SetTextColor(dc, c->ForeColorRef());
      }
      if (msg == WM_CTLCOLORSTATIC || c->Design().backColour == platform::kButtonFaceColour) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SETCURSOR:
      if (toolkit_.hourglass()) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DROPFILES: {
      const std::vector<std::string> files = DroppedFiles(wp);
      if (handlers_.drop) handlers_.drop("", files);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (handlers_.mouseMove) handlers_.mouseMove("", -1, TwipsX(static_cast<short>(LOWORD(lp))), TwipsY(static_cast<short>(HIWORD(lp))));
      break;
    case WM_ACTIVATE:
      // As a dialog does: the control that had the focus when another window (a message box, a
      // dialog) took over gets it back when this window is active again.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ != nullptr && IsWindow(lastFocus_)) {
        ::SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_CLOSE:
      // While a modal dialog of this window is up the window is disabled: a close request that
      // reaches it anyway (from the taskbar, from another program) waits for the dialog.
      if (IsWindowEnabled(hwnd_)) RequestClose();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, msg, wp, lp);
}

}  // namespace nemuris::win32
