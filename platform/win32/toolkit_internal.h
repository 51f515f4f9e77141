// The Win32 toolkit's classes, shared by its three source files.
#pragma once
#include "platform/win32/wide.h"

#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace nemuris::win32 {

class Win32Form;
class Win32Toolkit;

// Screen resolution (LOGPIXELSX or LOGPIXELSY): twips are 1/1440 inch.
int ScreenDpi(int axis);
int PixelsX(int twips);
int PixelsY(int twips);
int TwipsX(int pixels);
int TwipsY(int pixels);
COLORREF ResolveColour(platform::Colour colour, int systemDefault);
HFONT MakeFont(const platform::FontSpec& font);
// The size in pixels of a text drawn in `font` on `window`.
SIZE MeasureText(HWND window, HFONT font, const std::string& text);
// The paths of a WM_DROPFILES drop, which it also releases.
std::vector<std::string> DroppedFiles(WPARAM drop);

class Win32Control : public platform::Control {
 public:
  Win32Control(Win32Form& form, const platform::ControlSpec& design, HWND parent, int id);
  ~Win32Control() override;
  const platform::ControlSpec& Design() const override { return design_; }
  HWND hwnd() const { return hwnd_; }
  HWND inner() const { return inner_ != nullptr ? inner_ : hwnd_; }  // the toolbar inside its holder
  int id() const { return id_; }
  bool IsContainer() const;
  // Handles messages the subclass sees first; true when handled (result in `result`).
  bool Intercept(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  WNDPROC previous() const { return previous_; }
  HCURSOR customCursor() const { return cursor_; }
  HFONT font() const { return font_; }

  std::string Text() const override;
  void SetText(const std::string& text) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  int Left() const override { return left_; }
  int Top() const override { return top_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Move(int left, int top, int width, int height) override;
  void ZOrderTop() override;
  void ZOrderBottom() override;
  void SetFocus() override;
  bool HasFocus() const override;
  void SetForeColour(platform::Colour colour) override;
  platform::Colour ForeColour() const override { return foreColour_; }
  COLORREF ForeColorRef() const;

  int SelStart() const override;
  int SelLength() const override;
  void SetSelStart(int start) override;
  void SetSelLength(int length) override;
  int Value() const override;
  void SetValue(int value) override;

  int ListCount() const override;
  std::string List(int index) const override;
  void AddItem(const std::string& text) override;
  void RemoveItem(int index) override;
  void Clear() override;
  bool Selected(int index) const override;
  void SetSelected(int index, bool selected) override;
  int ListIndex() const override;
  void SetListIndex(int index) override;
  void SetHorizontalExtent(int pixels) override;
  int HorizontalExtent() const override;
  void BeginUpdate() override;
  void EndUpdate() override;

  int SelectedTab() const override;
  void SelectTab(int index) override;
  std::string PanelText(int panel) const override;
  void SetPanelText(int panel, const std::string& text) override;
  uint32_t ToolbarStyle() const override;
  void SetToolbarStyle(uint32_t style) override;

  void SetScale(double width, double height) override;
  void ClearSurface() override;
  double TextWidth(const std::string& text) const override;
  double TextHeight(const std::string& text) const override;
  void DrawText(double x, double y, const std::string& text) override;
  void FillBoxNotXor(double x1, double y1, double x2, double y2, platform::Colour colour) override;
  void Refresh() override;
  void RefreshSoon() override;
  // Picture box: paints its persistent image.
  void Paint(HDC dc);
  // Toolbar: the tooltip of a button id.
  std::string ToolbarTip(int commandId) const;

 private:
  void CreateWindowForKind(HWND parent);
  void FitLabelToText();
  void EnsureSurface();
  SIZE TextExtent(const std::string& text) const;
  void PaintNow();
  // True (and what waits dropped) when what was drawn would show the picture already shown.
  bool ShowsPicture();
  // Brings the picture's image up to date with what was drawn since.
  void Render();
  // A whole typed character (its code-page bytes) through the key handler, then to the control.
  bool TypeCharacter(const std::string& bytes, LPARAM lp, LRESULT& result);
  bool CallWithBytes(const std::string& bytes, LPARAM lp, LRESULT& result);
  static constexpr UINT_PTR kPaintTimer = 1;
  static constexpr DWORD kPaintInterval = 20;  // milliseconds: 50 pictures a second
  static constexpr size_t kStrokeBacklog = 64;
  double UnitsX() const;
  double UnitsY() const;

  Win32Form& form_;
  platform::ControlSpec design_;
  int id_;
  HWND hwnd_ = nullptr;
  HWND inner_ = nullptr;
  WNDPROC previous_ = nullptr;
  HFONT font_ = nullptr;
  bool ownsFont_ = false;
  HCURSOR cursor_ = nullptr;
  platform::Colour foreColour_;
  int left_, top_, width_, height_;
  // Picture box persistent image.
  HDC surfaceDc_ = nullptr;
  HBITMAP surfaceBitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  double scaleWidth_ = 0, scaleHeight_ = 0;
  // What was drawn on the picture since its image was last brought up to date, in pixels. A
  // long operation redraws its progress thousands of times, so the drawing waits for the
  // refresh that paints it, and a refresh that would show nothing new drops it.
  struct SurfaceStroke {
    bool text;  // text at (x1, y1); otherwise a NOT-XOR box from (x1, y1) to (x2, y2)
    int x1, y1, x2, y2;
    COLORREF colour;
    std::string utf8;
    bool operator==(const SurfaceStroke& o) const {
      return text == o.text && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && colour == o.colour && utf8 == o.utf8;
    }
  };
  std::vector<SurfaceStroke> strokes_;
  // Everything drawn since the last clear, and what the window showed at the last paint: a
  // refresh that would show the same picture paints nothing. Not known after too many strokes.
  std::vector<SurfaceStroke> picture_, shown_;
  bool pictureKnown_ = false, shownKnown_ = false;
  void AddStroke(SurfaceStroke stroke);
  bool clearPending_ = false;  // the image is cleared before the strokes are drawn
  // The last text measured, for the measure of its width and then of its height.
  mutable std::string measuredText_;
  mutable SIZE measuredSize_ = {};
  mutable bool measured_ = false;
  HIMAGELIST images_ = nullptr;
  DWORD lastPaint_ = 0;
  bool paintPending_ = false;
  BYTE leadByte_ = 0;  // a double-byte character's first WM_CHAR, waiting for its second
  int updateDepth_ = 0;  // nested bulk list updates; redraw is off while above 0
};

struct MenuNode {
  platform::MenuSpec design;
  int id = 0;
  HMENU popup = nullptr;  // for a menu with items
  MenuNode* parent = nullptr;
  std::vector<std::unique_ptr<MenuNode>> children;
  bool visible = true;
};

class Win32Form : public platform::Form {
 public:
  Win32Form(Win32Toolkit& toolkit, const platform::FormSpec& design, platform::FormHandlers handlers, HWND owner);
  ~Win32Form() override;
  const platform::FormSpec& Design() const override { return design_; }
  platform::Control& operator()(const std::string& name, int index = -1) override;
  void Show() override;
  void ShowModal() override;
  void Close() override;
  bool RequestClose() override;
  bool IsOpen() const override { return open_; }
  int Left() const override;
  int Top() const override;
  int Width() const override;
  int Height() const override;
  void MoveTo(int left, int top) override;
  void SetMenuVisible(const std::string& menu, bool visible) override;
  bool MenuVisible(const std::string& menu) const override;
  void PopupMenu(const std::string& menu) override;
  double TextWidthTwips(const std::string& text) const override;
  platform::WindowHandle Handle() const override { return reinterpret_cast<platform::WindowHandle>(hwnd_); }

  HWND hwnd() const { return hwnd_; }
  HACCEL accelerators() const { return accel_; }
  HFONT font() const { return font_; }
  const platform::FormHandlers& handlers() const { return handlers_; }
  Win32Toolkit& toolkit() { return toolkit_; }
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  // Keyboard behaviour of a form: default and cancel buttons, tab order, access keys.
  bool PreTranslate(MSG& msg);
  Win32Control* ControlById(int id);
  Win32Control* ControlByHwnd(HWND hwnd);
  HWND ContainerWindow(const std::string& name, int index);
  void RegisterTooltip(HWND control, const std::string& text);
  void FocusOnShow(HWND control) { focusOnShow_ = control; }
  void RelayToTooltip(HWND control, UINT msg, WPARAM wp, LPARAM lp);
  void Click(Win32Control& c);

 private:
  void BuildMenus();
  void RebuildMenu(MenuNode& node);
  MenuNode* FindMenu(const std::string& name) const;
  void MoveFocus(bool backwards);

  Win32Toolkit& toolkit_;
  platform::FormSpec design_;
  platform::FormHandlers handlers_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  HWND tooltip_ = nullptr;
  HFONT font_ = nullptr;
  HMENU menuBar_ = nullptr;
  HACCEL accel_ = nullptr;
  bool open_ = true;
  HWND focusOnShow_ = nullptr;
  HWND lastFocus_ = nullptr;
  std::vector<std::unique_ptr<Win32Control>> controls_;
  std::vector<std::unique_ptr<MenuNode>> menus_;
  std::map<int, MenuNode*> menuById_;
};

class Win32Toolkit : public platform::Toolkit {
 public:
  // AsInstalled uses what the system's common controls offer; Version400 uses only what
  // comctl32 4.00 (a bare Windows 95) has, wherever the program runs.
  enum class CommonControls { AsInstalled, Version400 };
  explicit Win32Toolkit(CommonControls controls = CommonControls::AsInstalled);
  // Toolbars take their pictures from an image list (comctl32 4.70 and later).
  bool toolbarImageLists() const { return toolbarImageLists_; }
  std::unique_ptr<platform::Form> CreateForm(const platform::FormSpec& design, platform::FormHandlers handlers) override;
  platform::MessageAnswer ShowMessage(platform::Form* owner, const platform::MessageRequest& request) override;
  platform::FileDialogResult ShowFileDialog(platform::Form* owner, const platform::FileDialogRequest& request) override;
  void DoEvents() override;
  void DoEventsBetweenItems() override;
  void SetPointer(platform::Pointer pointer) override;
  platform::Pointer CurrentPointer() const override { return pointer_; }
  void Beep() override;
  double TwipsPerPixelX() const override;
  platform::ScreenArea WorkArea() const override;
  double TwipsPerPixelY() const override;
  void Run(platform::Form& mainForm) override;

  // The form that owns new dialogs and message boxes: the last opened form still open.
  HWND ActiveOwner() const;
  void FormOpened(Win32Form* form) { forms_.push_back(form); }
  void FormClosed(Win32Form* form);
  // One message through the forms' keyboard handling, then the usual dispatch.
  void Pump(MSG& msg);
  // Runs the loop until `done` says so or WM_QUIT arrives (which is posted again).
  void Loop(const std::function<bool()>& done);
  bool hourglass() const { return pointer_ == platform::Pointer::Hourglass; }

 private:
  std::vector<Win32Form*> forms_;
  bool toolbarImageLists_ = false;
  platform::Pointer pointer_ = platform::Pointer::Default;
  // When DoEvents last found the queue empty, in performance-counter ticks, and how many ticks
  // make the span in which a yield between items does not look again (0 without a counter).
  static constexpr LONGLONG kNoLook = -(LONGLONG{1} << 62);
  LONGLONG lastEmptyLook_ = kNoLook;
  LONGLONG ticksPerQuietSpan_ = 0;
};

}  // namespace nemuris::win32
