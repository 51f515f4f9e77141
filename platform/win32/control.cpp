// Controls of the form designer realised as Win32 child windows.
#include "platform/win32/toolkit_internal.h"

#include <shellapi.h>

#include <algorithm>

#include "core/text.h"

namespace nemuris::win32 {
namespace {

// The control object rides in the window's user data: every message to the control looks it up,
// and a window property would cost a round trip to the Wine server each time.
LRESULT CALLBACK ControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<Win32Control*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  if (c == nullptr) return DefWindowProcA(h, msg, wp, lp);
  LRESULT result = 0;
  if (c->Intercept(msg, wp, lp, result)) return result;
  return CallWindowProcA(c->previous(), h, msg, wp, lp);
}

// The window's text in the code page.
std::string WindowText(HWND h) {
  const int n = GetWindowTextLengthA(h);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  const int got = GetWindowTextA(h, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return text;
}

// Caret positions of an edit control: the program counts characters. An A edit control of
// Windows 9x or NT counts bytes of the code page; Wine's counts characters whatever the window's
// type. The control's own length of its first line tells which, wherever that line holds a
// double-byte character (elsewhere both counts agree).
bool CountsBytes(HWND edit, const std::string& text) {
  size_t line = text.find_first_of("\r\n");
  if (line == std::string::npos) line = text.size();
  const int chars = SysCharCount(text, line);
  if (chars == static_cast<int>(line)) return true;
  return SendMessageA(edit, EM_LINELENGTH, 0, 0) == static_cast<LRESULT>(line);
}

int UnitsToChars(HWND edit, const std::string& text, int units) {
  if (!CountsBytes(edit, text)) return units;
  return SysCharCount(text, static_cast<size_t>(std::max(0, units)));
}

int CharsToUnits(HWND edit, const std::string& text, int chars) {
  if (!CountsBytes(edit, text)) return std::min(chars, SysCharCount(text, text.size()));
  return static_cast<int>(SysByteOffset(text, chars));
}

// One character in UTF-8.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

std::vector<std::string> DroppedFiles(WPARAM wp) {
  HDROP drop = reinterpret_cast<HDROP>(wp);
  std::vector<std::string> files;
  const UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    std::string path(length + 1, '\0');
    DragQueryFileA(drop, i, path.data(), length + 1);
    path.resize(length);
    files.push_back(FromSys(path));
  }
  DragFinish(drop);
  return files;
}

int ScreenDpi(int axis) {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, axis);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

SIZE MeasureTextOn(HDC dc, HFONT font, const std::string& text) {
  const std::string sys = Sys(text);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {};
  GetTextExtentPoint32A(dc, sys.c_str(), static_cast<int>(sys.size()), &size);
  SelectObject(dc, old);
  return size;
}

SIZE MeasureText(HWND window, HFONT font, const std::string& text) {
  HDC dc = GetDC(window);
  const SIZE size = MeasureTextOn(dc, font, text);
  ReleaseDC(window, dc);
  return size;
}

int PixelsX(int twips) { return MulDiv(twips, ScreenDpi(LOGPIXELSX), 1440); }
int PixelsY(int twips) { return MulDiv(twips, ScreenDpi(LOGPIXELSY), 1440); }
int TwipsX(int pixels) { return MulDiv(pixels, 1440, ScreenDpi(LOGPIXELSX)); }
int TwipsY(int pixels) { return MulDiv(pixels, 1440, ScreenDpi(LOGPIXELSY)); }

COLORREF ResolveColour(platform::Colour colour, int systemDefault) {
  if (colour == platform::kDefaultColour) return GetSysColor(systemDefault);
  if (colour & 0x80000000u) return GetSysColor(static_cast<int>(colour & 0xFF));
  return colour;  // 0x00BBGGRR is already a COLORREF
}

namespace {

int CALLBACK FaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Face names in the code page, as the A font functions take them.
bool FaceExists(const std::string& face) {
  LOGFONTA lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExA(dc, &lf, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// The designed face where it exists, else a Japanese face that current Windows or Wine has.
std::string ChooseFace(const std::string& designed) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(designed);
  if (it != cache.end()) return it->second;
  std::vector<std::string> candidates = {Sys(designed), "MS PGothic", "MS UI Gothic", "Meiryo UI",
                                         "Yu Gothic UI", "IPAPGothic", Sys("IPAPゴシック"), "IPAGothic"};
  std::string chosen = "MS Shell Dlg";
  for (const auto& face : candidates) {
    if (!face.empty() && FaceExists(face)) {
      chosen = face;
      break;
    }
  }
  cache[designed] = chosen;
  return chosen;
}

}  // namespace

HFONT MakeFont(const platform::FontSpec& font) {
  LOGFONTA lf = {};
  lf.lfHeight = -MulDiv(static_cast<int>(font.points * 100 + 0.5), ScreenDpi(LOGPIXELSY), 7200);
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = font.underline ? TRUE : FALSE;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  const std::string face = ChooseFace(font.face);
  strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

Win32Control::Win32Control(Win32Form& form, const platform::ControlSpec& design, HWND parent, int id)
    : form_(form),
      design_(design),
      id_(id),
      foreColour_(design.foreColour),
      left_(design.left),
      top_(design.top),
      width_(design.width),
      height_(design.height) {
  CreateWindowForKind(parent);
}

Win32Control::~Win32Control() {
  if (surfaceDc_ != nullptr) {
    SelectObject(surfaceDc_, oldBitmap_);
    DeleteObject(surfaceBitmap_);
    DeleteDC(surfaceDc_);
  }
  if (images_ != nullptr) ImageList_Destroy(images_);
  if (ownsFont_ && font_ != nullptr) DeleteObject(font_);
}

bool Win32Control::IsContainer() const {
  return design_.kind == platform::ControlKind::Frame || design_.kind == platform::ControlKind::PictureBox ||
         design_.kind == platform::ControlKind::Toolbar;
}

void Win32Control::CreateWindowForKind(HWND parent) {
  using platform::ControlKind;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (design_.visible ? WS_VISIBLE : 0) | (design_.enabled ? 0 : WS_DISABLED);
  DWORD ex = 0;
  const char* cls = "STATIC";
  std::string text = Sys(design_.text);
  switch (design_.kind) {
    case ControlKind::Button:
      cls = "BUTTON";
      style |= WS_TABSTOP | (design_.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
    case ControlKind::CheckBox:
      cls = "BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::OptionButton:
      // Plain radio buttons: the group (same name, same container) is kept by SetValue.
      cls = "BUTTON";
      style |= WS_TABSTOP | BS_RADIOBUTTON;
      break;
    case ControlKind::Frame:
      cls = "BUTTON";
      style |= BS_GROUPBOX | WS_CLIPCHILDREN;
      break;
    case ControlKind::TextBox:
      cls = "EDIT";
      ex |= WS_EX_CLIENTEDGE;
      style |= WS_TABSTOP | (design_.multiLine ? (ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL) : ES_AUTOHSCROLL) |
               (design_.readOnly ? ES_READONLY : 0) | ((design_.scrollBars & 1) ? WS_HSCROLL : 0) |
               ((design_.scrollBars & 2) ? WS_VSCROLL : 0);
      break;
    case ControlKind::ListBox:
      cls = "LISTBOX";
      ex |= WS_EX_CLIENTEDGE | (design_.acceptsDrops ? WS_EX_ACCEPTFILES : 0);
      style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
               (design_.multiSelect ? LBS_EXTENDEDSEL : 0);
      break;
    case ControlKind::Label:
      style |= SS_LEFT | SS_NOTIFY;
      break;
    case ControlKind::Image:
      style |= SS_ICON | SS_NOTIFY;
      break;
    case ControlKind::PictureBox:
      cls = "NemurisPicture";
      style |= WS_CLIPCHILDREN;
      break;
    case ControlKind::TabStrip:
      cls = WC_TABCONTROLA;
      style |= WS_TABSTOP;
      break;
    case ControlKind::Toolbar:
      cls = "NemurisHolder";
      break;
    case ControlKind::StatusBar:
      cls = STATUSCLASSNAMEA;
      style |= SBARS_TOOLTIPS;
      break;
  }
  hwnd_ = CreateWindowExA(ex, cls, text.c_str(), style, PixelsX(left_), PixelsY(top_), PixelsX(width_),
                          PixelsY(height_), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), inst, nullptr);
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));

  if (design_.font) {
    font_ = MakeFont(*design_.font);
    ownsFont_ = true;
  } else {
    font_ = form_.font();
  }
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (design_.value != 0 && (design_.kind == ControlKind::CheckBox || design_.kind == ControlKind::OptionButton)) {
    SendMessageA(hwnd_, BM_SETCHECK, BST_CHECKED, 0);
  }
  if (design_.kind == ControlKind::TextBox && design_.maxLength > 0) SendMessageA(hwnd_, EM_LIMITTEXT, design_.maxLength, 0);
  if (design_.kind == ControlKind::Label) {
    if (design_.resource != 0) cursor_ = LoadCursorA(inst, MAKEINTRESOURCEA(design_.resource));
    if (design_.autoSize) FitLabelToText();
  }
  if (design_.kind == ControlKind::Image && design_.resource != 0) {
    HICON icon = static_cast<HICON>(LoadImageA(inst, MAKEINTRESOURCEA(design_.resource), IMAGE_ICON, 32, 32, 0));
    SendMessageA(hwnd_, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  if (design_.kind == ControlKind::TabStrip) {
    int i = 0;
    for (const auto& tab : design_.tabs) {
      std::string caption = Sys(tab);
      TCITEMA item = {};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      SendMessageA(hwnd_, TCM_INSERTITEMA, i++, reinterpret_cast<LPARAM>(&item));
    }
  }
  if (design_.kind == ControlKind::StatusBar) {
    std::vector<int> edges;
    int x = 0;
    for (const auto& p : design_.panels) {
      x += PixelsX(p.widthTwips);
      edges.push_back(p.widthTwips == 0 ? -1 : x);
    }
    SendMessageA(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t i = 0; i < design_.panels.size(); ++i) {
      std::string t = Sys(design_.panels[i].text);
      if (design_.panels[i].isDate) {
        char buf[64] = {};
        GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, sizeof buf);
        t = buf;
      }
      SendMessageA(hwnd_, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(t.c_str()));
      if (!design_.panels[i].tooltip.empty()) {
        std::string tip = Sys(design_.panels[i].tooltip);
        SendMessageA(hwnd_, SB_SETTIPTEXTA, i, reinterpret_cast<LPARAM>(tip.c_str()));
      }
    }
  }
  if (design_.kind == ControlKind::Toolbar) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    inner_ = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NODIVIDER | TBSTYLE_TOOLTIPS,
                             0, 0, rc.right, rc.bottom, hwnd_, nullptr, inst, nullptr);
    SendMessageA(inner_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // With comctl32 4.70 and later the pictures go into an image list, masked on their light
    // grey, so that a flat toolbar draws them on whatever its background is. comctl32 4.00 has
    // no image lists in toolbars: each picture is added as the program's own bitmap, whose
    // light grey the toolbar maps to the button face (its buttons are not flat there).
    const bool imageList = form_.toolkit().toolbarImageLists();
    if (imageList) {
      images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 11, 0);
    } else {
      SendMessageA(inner_, TB_SETBITMAPSIZE, 0, MAKELONG(16, 16));
    }
    std::vector<TBBUTTON> buttons;
    int n = 0;
    for (const auto& b : design_.buttons) {
      ++n;
      TBBUTTON tb = {};
      tb.idCommand = 3000 + n;
      tb.fsState = TBSTATE_ENABLED;
      if (b.separator) {
        tb.fsStyle = BTNS_SEP;
      } else if (imageList) {
        HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(inst, MAKEINTRESOURCEA(300 + b.image), IMAGE_BITMAP, 16, 16, 0));
        tb.iBitmap = bmp != nullptr ? ImageList_AddMasked(images_, bmp, RGB(0xC0, 0xC0, 0xC0)) : I_IMAGENONE;
        if (bmp != nullptr) DeleteObject(bmp);
        tb.fsStyle = BTNS_BUTTON;
      } else {
        TBADDBITMAP picture = {inst, static_cast<UINT_PTR>(300 + b.image)};
        tb.iBitmap = static_cast<int>(SendMessageA(inner_, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&picture)));
        tb.fsStyle = BTNS_BUTTON;
      }
      buttons.push_back(tb);
    }
    if (imageList) SendMessageA(inner_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
    SendMessageA(inner_, TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  }
  if (!design_.tooltip.empty() && design_.kind != platform::ControlKind::Toolbar &&
      design_.kind != platform::ControlKind::StatusBar) {
    form_.RegisterTooltip(hwnd_, design_.tooltip);
  }
}

void Win32Control::FitLabelToText() {
  std::string w = WindowText(hwnd_);
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  RECT rc = {0, 0, 0, 0};
  // A caption of several lines (CR LF) is sized to all of them.
  ::DrawTextA(dc, w.c_str(), static_cast<int>(w.size()), &rc, DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  width_ = TwipsX(rc.right);
  height_ = TwipsY(rc.bottom);
  SetWindowPos(hwnd_, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Win32Control::Intercept(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  using platform::ControlKind;
  const auto& h = form_.handlers();
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && !design_.tooltip.empty()) {
    form_.RelayToTooltip(hwnd_, msg, wp, lp);
  }
  switch (msg) {
    case WM_CHAR:
      // An A window gets a double-byte character as two WM_CHAR, lead byte first: the key
      // handler sees the whole character once its trail byte is here.
      if (design_.kind == ControlKind::TextBox && h.keyPress) {
        const BYTE byte = static_cast<BYTE>(wp & 0xFF);
        if (HIBYTE(LOWORD(wp)) != 0) return TypeCharacter({static_cast<char>(HIBYTE(LOWORD(wp))), static_cast<char>(byte)}, lp, result);
        if (leadByte_ != 0) {
          const char lead = static_cast<char>(leadByte_);
          leadByte_ = 0;
          return TypeCharacter({lead, static_cast<char>(byte)}, lp, result);
        }
        if (IsDBCSLeadByte(byte)) {
          leadByte_ = byte;
          result = 0;
          return true;
        }
        return TypeCharacter(std::string(1, static_cast<char>(byte)), lp, result);
      }
      return false;
    case WM_IME_CHAR:
      // One whole character from the input method: the lead byte in the high byte. Handled here,
      // not by the default (which would post it again as two WM_CHAR).
      if (design_.kind == ControlKind::TextBox && h.keyPress) {
        const BYTE lead = HIBYTE(LOWORD(wp)), trail = LOBYTE(LOWORD(wp));
        return TypeCharacter(lead != 0 ? std::string{static_cast<char>(lead), static_cast<char>(trail)}
                                       : std::string(1, static_cast<char>(trail)),
                             lp, result);
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (h.mouseDown) {
        h.mouseDown(design_.name, design_.index,
                    msg == WM_LBUTTONDOWN ? platform::MouseButton::Left : platform::MouseButton::Right,
                    TwipsX(static_cast<short>(LOWORD(lp))), TwipsY(static_cast<short>(HIWORD(lp))));
      }
      return false;
    case WM_MOUSEMOVE:
      if (h.mouseMove) {
        h.mouseMove(design_.name, design_.index, TwipsX(static_cast<short>(LOWORD(lp))), TwipsY(static_cast<short>(HIWORD(lp))));
      }
      return false;
    case WM_SETCURSOR:
      if (form_.toolkit().hourglass()) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
      }
      if (cursor_ != nullptr) {
        SetCursor(cursor_);
        result = TRUE;
        return true;
      }
      return false;
    case WM_DROPFILES: {
      const std::vector<std::string> files = DroppedFiles(wp);
      if (h.drop) h.drop(design_.name, files);
      result = 0;
      return true;
    }
    case WM_PAINT:
      if (design_.kind == ControlKind::PictureBox) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        result = 0;
        return true;
      }
      return false;
    case WM_TIMER:
      if (design_.kind == ControlKind::PictureBox && wp == kPaintTimer) {
        PaintNow();
        result = 0;
        return true;
      }
      return false;
    case WM_ERASEBKGND:
      if (design_.kind == ControlKind::PictureBox) {
        result = 1;
        return true;
      }
      if (design_.kind == ControlKind::Frame) {
        // A group box paints only its border and caption; the inside is the frame's colour.
        RECT rc;
        GetClientRect(hwnd_, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, GetSysColorBrush(COLOR_BTNFACE));
        result = 1;
        return true;
      }
      return false;
    case WM_NOTIFY:
      if (design_.kind == ControlKind::Toolbar) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        // The holder is an A window, so the tooltip asks in the code page; a W request
        // (comctl32 may still send one) gets the same text in UTF-16.
        if (hdr->code == TTN_GETDISPINFOA) {
          auto* info = reinterpret_cast<NMTTDISPINFOA*>(lp);
          static std::string tip;
          tip = Sys(ToolbarTip(static_cast<int>(hdr->idFrom)));
          info->lpszText = tip.data();
          result = 0;
          return true;
        }
        if (hdr->code == TTN_GETDISPINFOW) {
          auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
          static WideText tip;
          tip = Wide(ToolbarTip(static_cast<int>(hdr->idFrom)));
          info->lpszText = tip.data();
          result = 0;
          return true;
        }
      }
      [[fallthrough]];
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      // Controls inside a frame, picture box or the toolbar's holder report to their parent;
      // the form handles them all.
      if (IsContainer()) {
        result = SendMessageA(form_.hwnd(), msg, wp, lp);
        return true;
      }
      return false;
    default:
      return false;
  }
}

std::string Win32Control::ToolbarTip(int commandId) const {
  const int n = commandId - 3000;
  if (n < 1 || n > static_cast<int>(design_.buttons.size())) return "";
  return design_.buttons[static_cast<size_t>(n - 1)].tooltip;
}

bool Win32Control::TypeCharacter(const std::string& bytes, LPARAM lp, LRESULT& result) {
  const WideText w = Wide(FromSys(bytes));
  if (w.size() != 1) return CallWithBytes(bytes, lp, result);  // not a character of the code page
  char32_t key = w[0];
  const char32_t typed = key;
  form_.handlers().keyPress(design_.name, design_.index, key);
  if (key == 0) {
    result = 0;
    return true;
  }
  return CallWithBytes(key == typed ? bytes : Sys(Utf8Of(key)), lp, result);
}

bool Win32Control::CallWithBytes(const std::string& bytes, LPARAM lp, LRESULT& result) {
  result = 0;
  if (bytes.size() == 1) {
    result = CallWindowProcA(previous_, hwnd_, WM_CHAR, static_cast<BYTE>(bytes[0]), lp);
    return true;
  }
  // A double-byte character goes in as text: passed on as two WM_CHAR, the A-to-Unicode thunk of
  // Wine (and of NT) turns each byte into a character of its own. A read-only box takes no typing.
  if ((GetWindowLongA(hwnd_, GWL_STYLE) & ES_READONLY) == 0) {
    CallWindowProcA(previous_, hwnd_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(bytes.c_str()));
  }
  return true;
}

std::string Win32Control::Text() const { return FromSys(WindowText(hwnd_)); }

void Win32Control::SetText(const std::string& text) {
  SetWindowTextA(hwnd_, Sys(text).c_str());
  if (design_.kind == platform::ControlKind::Label && design_.autoSize) FitLabelToText();
}

bool Win32Control::Visible() const { return (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
void Win32Control::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
bool Win32Control::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
void Win32Control::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

void Win32Control::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  SetWindowPos(hwnd_, nullptr, PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Control::ZOrderTop() { SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
void Win32Control::ZOrderBottom() {
  SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Control::SetFocus() {
  // Before its form is shown the focus cannot go anywhere yet; the form gives it on showing.
  if (!IsWindowVisible(form_.hwnd())) {
    form_.FocusOnShow(hwnd_);
    return;
  }
  ::SetFocus(hwnd_);
}
bool Win32Control::HasFocus() const { return GetFocus() == hwnd_; }

void Win32Control::SetForeColour(platform::Colour colour) {
  foreColour_ = colour;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

COLORREF Win32Control::ForeColorRef() const { return ResolveColour(foreColour_, COLOR_WINDOWTEXT); }

int Win32Control::SelStart() const {
  DWORD start = 0, end = 0;
  SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return UnitsToChars(hwnd_, WindowText(hwnd_), static_cast<int>(start));
}

int Win32Control::SelLength() const {
  DWORD start = 0, end = 0;
  SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::string w = WindowText(hwnd_);
  return UnitsToChars(hwnd_, w, static_cast<int>(end)) - UnitsToChars(hwnd_, w, static_cast<int>(start));
}

void Win32Control::SetSelStart(int start) {
  const std::string w = WindowText(hwnd_);
  const int u = CharsToUnits(hwnd_, w, std::max(0, start));
  SendMessageA(hwnd_, EM_SETSEL, u, u);
}

void Win32Control::SetSelLength(int length) {
  DWORD start = 0, end = 0;
  SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::string w = WindowText(hwnd_);
  const int startChars = UnitsToChars(hwnd_, w, static_cast<int>(start));
  SendMessageA(hwnd_, EM_SETSEL, start, CharsToUnits(hwnd_, w, startChars + std::max(0, length)));
}

int Win32Control::Value() const { return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }

void Win32Control::SetValue(int value) {
  SendMessageA(hwnd_, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (design_.kind == platform::ControlKind::OptionButton && value != 0) {
    for (const auto& c : form_.Design().controls) {
      if (c.kind == platform::ControlKind::OptionButton && c.name == design_.name && c.index != design_.index &&
          c.container == design_.container && c.containerIndex == design_.containerIndex) {
        SendMessageA(static_cast<Win32Control&>(form_(c.name, c.index)).hwnd(), BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }
}

int Win32Control::ListCount() const { return static_cast<int>(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0)); }

std::string Win32Control::List(int index) const {
  const LRESULT n = SendMessageA(hwnd_, LB_GETTEXTLEN, index, 0);
  if (n == LB_ERR) return {};
  std::string item(static_cast<size_t>(n) + 1, '\0');
  const LRESULT got = SendMessageA(hwnd_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(item.data()));
  item.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
  return FromSys(item);
}

void Win32Control::AddItem(const std::string& text) {
  SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Sys(text).c_str()));
}

void Win32Control::RemoveItem(int index) { SendMessageA(hwnd_, LB_DELETESTRING, index, 0); }
void Win32Control::Clear() { SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0); }

bool Win32Control::Selected(int index) const { return SendMessageA(hwnd_, LB_GETSEL, index, 0) > 0; }

void Win32Control::SetSelected(int index, bool selected) {
  SendMessageA(hwnd_, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
}

int Win32Control::ListIndex() const {
  if (ListCount() == 0) return -1;
  return static_cast<int>(SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0));
}

void Win32Control::SetListIndex(int index) { SendMessageA(hwnd_, LB_SETCARETINDEX, index, FALSE); }
void Win32Control::SetHorizontalExtent(int pixels) { SendMessageA(hwnd_, LB_SETHORIZONTALEXTENT, pixels, 0); }
int Win32Control::HorizontalExtent() const { return static_cast<int>(SendMessageA(hwnd_, LB_GETHORIZONTALEXTENT, 0, 0)); }

// A shown list box repaints itself and its scroll bar after every change: thousands of
// changes in a row froze the window for a minute under Wine. Redraw stays off until the
// outermost update ends, and then the box repaints once.
void Win32Control::BeginUpdate() {
  if (updateDepth_++ == 0) SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void Win32Control::EndUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

int Win32Control::SelectedTab() const { return static_cast<int>(SendMessageA(hwnd_, TCM_GETCURSEL, 0, 0)); }
void Win32Control::SelectTab(int index) { SendMessageA(hwnd_, TCM_SETCURSEL, index, 0); }

std::string Win32Control::PanelText(int panel) const {
  const LRESULT n = LOWORD(SendMessageA(hwnd_, SB_GETTEXTLENGTHA, panel, 0));
  std::string w(static_cast<size_t>(n) + 1, '\0');
  SendMessageA(hwnd_, SB_GETTEXTA, panel, reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<size_t>(n));
  return FromSys(w);
}

void Win32Control::SetPanelText(int panel, const std::string& text) {
  SendMessageA(hwnd_, SB_SETTEXTA, panel, reinterpret_cast<LPARAM>(Sys(text).c_str()));
}

uint32_t Win32Control::ToolbarStyle() const {
  // The system toolbar inside the control's holder window.
  HWND bar = FindWindowExA(hwnd_, nullptr, TOOLBARCLASSNAMEA, nullptr);
  return static_cast<uint32_t>(SendMessageA(bar, TB_GETSTYLE, 0, 0));
}

void Win32Control::SetToolbarStyle(uint32_t style) {
  HWND bar = FindWindowExA(hwnd_, nullptr, TOOLBARCLASSNAMEA, nullptr);
  SendMessageA(bar, TB_SETSTYLE, 0, style);
  InvalidateRect(hwnd_, nullptr, TRUE);
  InvalidateRect(bar, nullptr, TRUE);
}

void Win32Control::EnsureSurface() {
  if (surfaceDc_ != nullptr) return;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  HDC dc = GetDC(hwnd_);
  surfaceDc_ = CreateCompatibleDC(dc);
  surfaceBitmap_ = CreateCompatibleBitmap(dc, std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1));
  ReleaseDC(hwnd_, dc);
  oldBitmap_ = SelectObject(surfaceDc_, surfaceBitmap_);
  HBRUSH back = CreateSolidBrush(ResolveColour(design_.backColour, COLOR_BTNFACE));
  FillRect(surfaceDc_, &rc, back);
  DeleteObject(back);
}

double Win32Control::UnitsX() const {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  return scaleWidth_ > 0 && rc.right > 0 ? scaleWidth_ / rc.right : 1;
}

double Win32Control::UnitsY() const {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  return scaleHeight_ > 0 && rc.bottom > 0 ? scaleHeight_ / rc.bottom : 1;
}

void Win32Control::SetScale(double width, double height) {
  scaleWidth_ = width;
  scaleHeight_ = height;
}

void Win32Control::ClearSurface() {
  // The surface exists from the first clear on, so that measures use its memory DC.
  EnsureSurface();
  strokes_.clear();
  clearPending_ = true;
  picture_.clear();
  pictureKnown_ = true;
}

void Win32Control::AddStroke(SurfaceStroke stroke) {
  picture_.push_back(stroke);
  strokes_.push_back(std::move(stroke));
  // Something that draws and draws without a clear or a paint keeps a bounded backlog; a
  // picture that long is no longer compared, only painted.
  if (picture_.size() >= kStrokeBacklog) {
    picture_.clear();
    pictureKnown_ = false;
  }
  if (strokes_.size() >= kStrokeBacklog) Render();
}

SIZE Win32Control::TextExtent(const std::string& text) const {
  // The progress display measures the same caption twice (width, then height) for every step.
  if (measured_ && text == measuredText_) return measuredSize_;
  // The picture's own memory surface measures as the window would, without the round trip to
  // the display that a window's DC costs under Wine.
  measuredSize_ = surfaceDc_ == nullptr ? MeasureText(hwnd_, font_, text) : MeasureTextOn(surfaceDc_, font_, text);
  measuredText_ = text;
  measured_ = true;
  return measuredSize_;
}

double Win32Control::TextWidth(const std::string& text) const { return TextExtent(text).cx * UnitsX(); }

double Win32Control::TextHeight(const std::string& text) const {
  return TextExtent(text.empty() ? std::string("0") : text).cy * UnitsY();
}

void Win32Control::DrawText(double x, double y, const std::string& text) {
  EnsureSurface();
  AddStroke({true, static_cast<int>(x / UnitsX() + 0.5), static_cast<int>(y / UnitsY() + 0.5), 0, 0, ForeColorRef(),
             text});
}

void Win32Control::FillBoxNotXor(double x1, double y1, double x2, double y2, platform::Colour colour) {
  EnsureSurface();
  const double ux = UnitsX(), uy = UnitsY();
  AddStroke({false, static_cast<int>(x1 / ux + 0.5), static_cast<int>(y1 / uy + 0.5), static_cast<int>(x2 / ux + 0.5),
             static_cast<int>(y2 / uy + 0.5), ResolveColour(colour, COLOR_WINDOWTEXT), std::string()});
}

void Win32Control::Render() {
  if (surfaceDc_ == nullptr) return;
  if (clearPending_) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    HBRUSH back = CreateSolidBrush(ResolveColour(design_.backColour, COLOR_BTNFACE));
    FillRect(surfaceDc_, &rc, back);
    DeleteObject(back);
    clearPending_ = false;
  }
  for (const SurfaceStroke& stroke : strokes_) {
    if (stroke.text) {
      const std::string w = Sys(stroke.utf8);
      HGDIOBJ old = SelectObject(surfaceDc_, font_);
      SetBkMode(surfaceDc_, TRANSPARENT);
      SetTextColor(surfaceDc_, stroke.colour);
      TextOutA(surfaceDc_, stroke.x1, stroke.y1, w.c_str(), static_cast<int>(w.size()));
      SelectObject(surfaceDc_, old);
    } else if (stroke.x2 > stroke.x1 && stroke.y2 > stroke.y1) {
      HBRUSH brush = CreateSolidBrush(stroke.colour);
      HPEN pen = CreatePen(PS_SOLID, 1, stroke.colour);
      HGDIOBJ oldBrush = SelectObject(surfaceDc_, brush);
      HGDIOBJ oldPen = SelectObject(surfaceDc_, pen);
      const int oldRop = SetROP2(surfaceDc_, R2_NOTXORPEN);
      Rectangle(surfaceDc_, stroke.x1, stroke.y1, stroke.x2, stroke.y2);
      SetROP2(surfaceDc_, oldRop);
      SelectObject(surfaceDc_, oldPen);
      SelectObject(surfaceDc_, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
    }
  }
  strokes_.clear();
}

bool Win32Control::ShowsPicture() {
  if (!pictureKnown_ || !shownKnown_ || picture_ != shown_) return false;
  // The image was brought up to date at the last paint and would come out the same.
  strokes_.clear();
  clearPending_ = false;
  if (paintPending_) KillTimer(hwnd_, kPaintTimer);
  paintPending_ = false;
  return true;
}

void Win32Control::Refresh() {
  // A refresh that leaves the picture as it is shown paints nothing: a long operation refreshes
  // once per step, thousands of times, while its caption and bar change far less often on
  // screen (each paint is a round trip to the display under Wine). Any other picture shows at
  // once: the caller may block right after it (the archiver packs for seconds without a yield).
  if (!ShowsPicture()) PaintNow();
}

void Win32Control::RefreshSoon() {
  // A count that moves on with every step needs no more pictures than the screen shows: one
  // that comes too soon after the last paint is painted by a short timer, unless a refresh or
  // a paint comes first.
  if (ShowsPicture()) return;
  if (GetTickCount() - lastPaint_ >= kPaintInterval) {
    PaintNow();
  } else if (!paintPending_) {
    paintPending_ = true;
    SetTimer(hwnd_, kPaintTimer, kPaintInterval, nullptr);
  }
}

void Win32Control::PaintNow() {
  if (paintPending_) KillTimer(hwnd_, kPaintTimer);
  paintPending_ = false;
  // The image first, so that it is up to date even where the window is hidden and no paint comes.
  Render();
  shown_ = picture_;
  shownKnown_ = pictureKnown_;
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
  // The paint must reach the screen now. Wine holds a window's drawing until the thread next
  // looks at its queue or waits (or draws on for 50 ms), so a caption painted just before a call
  // that blocks (the archiver) would show only when that call returns. A wait of no time for
  // nothing hands the drawing over without taking a message; Windows returns from it at once.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0);
  lastPaint_ = GetTickCount();
}

void Win32Control::Paint(HDC dc) {
  EnsureSurface();
  Render();
  // Whatever was drawn is on the screen now (also when the window paints because it was
  // uncovered, before a waiting picture's timer).
  shown_ = picture_;
  shownKnown_ = pictureKnown_;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  BitBlt(dc, 0, 0, rc.right, rc.bottom, surfaceDc_, 0, 0, SRCCOPY);
}

}  // namespace nemuris::win32
