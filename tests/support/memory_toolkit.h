// The in-memory window toolkit: forms and controls as plain objects that tests click, type
// into, drop files on and read back; scripted message boxes, file dialogs and modal forms.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/toolkit.h"
#include "tests/support/faults.h"

namespace nemuris::testing {

class MemoryForm;

class MemoryControl : public platform::Control {
 public:
  MemoryControl(MemoryForm& form, const platform::ControlSpec& design);
  const platform::ControlSpec& Design() const override { return design_; }

  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  int Left() const override { return left_; }
  int Top() const override { return top_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Move(int left, int top, int width, int height) override;
  void ZOrderTop() override;
  void ZOrderBottom() override;
  void SetFocus() override;
  bool HasFocus() const override;
  void SetForeColour(platform::Colour colour) override { foreColour_ = colour; }
  platform::Colour ForeColour() const override { return foreColour_; }

  int SelStart() const override { return selStart_; }
  int SelLength() const override { return selLength_; }
  void SetSelStart(int start) override;
  void SetSelLength(int length) override;

  int Value() const override { return value_; }
  void SetValue(int value) override;

  int ListCount() const override { return static_cast<int>(items_.size()); }
  std::string List(int index) const override;
  void AddItem(const std::string& text) override;
  void RemoveItem(int index) override;
  void Clear() override;
  bool Selected(int index) const override;
  void SetSelected(int index, bool selected) override;
  int ListIndex() const override { return listIndex_; }
  void SetListIndex(int index) override;
  void SetHorizontalExtent(int pixels) override { extent_ = pixels; }
  int HorizontalExtent() const override { return extent_; }
  void BeginUpdate() override;
  void EndUpdate() override;
  // How often the list box has repainted: once per change outside a bulk update, once per
  // outermost bulk update. True while a bulk update holds its repainting.
  int ListRepaints() const { return listRepaints_; }
  bool UpdateHeld() const { return updateDepth_ > 0; }

  int SelectedTab() const override { return tab_; }
  void SelectTab(int index) override;

  std::string PanelText(int panel) const override;
  void SetPanelText(int panel, const std::string& text) override;

  uint32_t ToolbarStyle() const override { return toolbarStyle_; }
  void SetToolbarStyle(uint32_t style) override { toolbarStyle_ = style; }

  void SetScale(double width, double height) override;
  void ClearSurface() override;
  double TextWidth(const std::string& text) const override;
  double TextHeight(const std::string& text) const override;
  void DrawText(double x, double y, const std::string& text) override;
  void FillBoxNotXor(double x1, double y1, double x2, double y2, platform::Colour colour) override;
  void Refresh() override;
  void RefreshSoon() override;

  // What has been drawn since the last clear, in order ("text 1.5 0.5 caption", "box ...").
  const std::vector<std::string>& Drawing() const { return drawing_; }
  // Every drawing operation since creation, clears and refreshes included.
  const std::vector<std::string>& DrawLog() const { return drawLog_; }
  int ZOrder() const { return zOrder_; }

 private:
  MemoryForm& form_;
  platform::ControlSpec design_;
  std::string text_;
  bool visible_, enabled_;
  int left_, top_, width_, height_;
  platform::Colour foreColour_;
  int selStart_ = 0, selLength_ = 0;
  int value_ = 0;
  std::vector<std::string> items_;
  std::vector<bool> selected_;
  int listIndex_ = -1;
  int extent_ = 0;
  int tab_ = 0;
  std::vector<std::string> panels_;
  uint32_t toolbarStyle_ = 0;
  double scaleWidth_ = 0, scaleHeight_ = 0;
  std::vector<std::string> drawing_, drawLog_;
  int zOrder_ = 0;
  int updateDepth_ = 0;
  int listRepaints_ = 0;

  void ListChanged();
};

class MemoryToolkit;

class MemoryForm : public platform::Form {
 public:
  MemoryForm(MemoryToolkit& toolkit, const platform::FormSpec& design, platform::FormHandlers handlers);
  ~MemoryForm() override;
  const platform::FormSpec& Design() const override { return design_; }
  platform::Control& operator()(const std::string& name, int index = -1) override;
  MemoryControl& Get(const std::string& name, int index = -1);

  void Show() override { shown_ = true; }
  void ShowModal() override;
  void Close() override { open_ = false; }
  bool RequestClose() override;
  bool IsOpen() const override { return open_; }
  bool Shown() const { return shown_; }
  int Left() const override { return left_; }
  int Top() const override { return top_; }
  void MoveTo(int left, int top) override {
    left_ = left;
    top_ = top;
  }
  // The designed inner size stands for the outer one: the in-memory window has no frame.
  int Width() const override { return design_.clientWidth; }
  int Height() const override { return design_.clientHeight; }
  void SetMenuVisible(const std::string& menu, bool visible) override { menuVisible_[menu] = visible; }
  bool MenuVisible(const std::string& menu) const override;
  void PopupMenu(const std::string& menu) override { popups_.push_back(menu); }
  double TextWidthTwips(const std::string& text) const override;
  platform::WindowHandle Handle() const override { return reinterpret_cast<platform::WindowHandle>(this); }

  // What a user does. Each goes through the form's handlers as the real window would.
  void Click(const std::string& name, int index = -1);
  void ChooseMenu(const std::string& menu);
  void ClickToolbar(int button);
  // Types one character into a text box: the key filter runs first, then the text box edits.
  void Type(const std::string& name, char32_t key);
  void PressEnter();
  void PressEsc();
  // Moves the focus to the next (or previous) control in the tab order that the user can
  // reach: a tab stop that is enabled and shown, inside containers that are all shown, as the
  // Win32 form's Tab key does.
  void PressTab(bool backwards = false);
  void Drop(const std::string& name, const std::vector<std::string>& files);
  void MouseDown(const std::string& name, platform::MouseButton button, double x = 0, double y = 0);
  void MouseMove(const std::string& name, double x = 0, double y = 0);
  // Selects list entries as a click (one entry) or Ctrl+clicks (several) would, then fires the
  // selection change.
  void SelectEntries(const std::string& name, const std::vector<int>& entries, int current);

  const std::vector<std::string>& Popups() const { return popups_; }
  std::string FocusName() const { return focus_; }
  void SetFocusName(const std::string& name) { focus_ = name; }
  int NextZ() { return ++zCounter_; }
  int NextBottomZ() { return --zBottom_; }
  MemoryToolkit& Toolkit() { return toolkit_; }

 private:
  static std::string Key(const std::string& name, int index);
  MemoryToolkit& toolkit_;
  platform::FormSpec design_;
  platform::FormHandlers handlers_;
  std::map<std::string, std::unique_ptr<MemoryControl>> controls_;
  std::map<std::string, bool> menuVisible_;
  std::vector<std::string> popups_;
  std::string focus_;
  bool open_ = true, shown_ = false;
  int left_, top_;
  int zCounter_ = 0;
  int zBottom_ = 0;  // below every control created or raised so far
};

struct ExpectedMessage {
  std::string text;
  platform::MessageIcon icon = platform::MessageIcon::None;
  platform::MessageButtons buttons = platform::MessageButtons::Ok;
  platform::MessageAnswer answer = platform::MessageAnswer::Ok;
  std::string title;  // checked only when not empty
  int defaultButton = 0;
  // What the user does before answering (puts a disk in, say); runs when the box shows.
  std::function<void()> then;
};

class MemoryToolkit : public platform::Toolkit {
 public:
  explicit MemoryToolkit(Faults& faults) : faults_(faults) {}
  ~MemoryToolkit() override;

  std::unique_ptr<platform::Form> CreateForm(const platform::FormSpec& design, platform::FormHandlers handlers) override;
  platform::MessageAnswer ShowMessage(platform::Form* owner, const platform::MessageRequest& request) override;
  platform::FileDialogResult ShowFileDialog(platform::Form* owner, const platform::FileDialogRequest& request) override;
  void DoEvents() override;
  void SetPointer(platform::Pointer pointer) override { pointer_ = pointer; }
  platform::Pointer CurrentPointer() const override { return pointer_; }
  void Beep() override { ++beeps; }
  double TwipsPerPixelX() const override { return 15; }
  double TwipsPerPixelY() const override { return 15; }
  platform::ScreenArea WorkArea() const override { return workArea; }
  // A 1024 x 768 screen with a taskbar of 30 pixels at the bottom.
  platform::ScreenArea workArea{0, 0, 1024 * 15, 738 * 15};
  void Run(platform::Form& mainForm) override;

  // Scripting.
  void Expect(ExpectedMessage message) { expected_.push_back(std::move(message)); }
  // When set, a box nobody expected is answered with its first button, and a file dialog
  // nobody expected is cancelled, instead of failing the test (for sweeps whose outcome is
  // checked separately).
  bool acceptUnexpectedMessages = false;
  bool AllMessagesShown() const { return expected_.empty(); }
  std::deque<platform::FileDialogResult> fileDialogAnswers;
  std::vector<platform::FileDialogRequest> fileDialogRequests;
  // Runs when a form is shown modally, by form name; it acts on the form and should close it.
  std::map<std::string, std::function<void(MemoryForm&)>> onModal;
  // Runs at every yield to the event loop, with the count of yields so far (1-based).
  std::function<void(int)> onDoEvents;
  // Runs inside Run(): what the user does while the main window is up.
  std::function<void(MemoryForm&)> onRun;

  std::vector<platform::MessageRequest> shownMessages;
  std::vector<std::string> modalForms;
  int beeps = 0;
  int yields = 0;
  std::vector<MemoryForm*> openForms;

 private:
  Faults& faults_;
  std::deque<ExpectedMessage> expected_;
  platform::Pointer pointer_ = platform::Pointer::Default;
};

}  // namespace nemuris::testing
