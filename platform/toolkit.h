// The window toolkit the logic drives: controls with the properties of the form designer,
// forms with their event handlers, message boxes, file dialogs, yielding, the pointer, the beep.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/form_design.h"
#include "platform/shell.h"

namespace nemuris::platform {

// One control of a form, addressed by name and index. One interface for every kind: a
// property that a kind lacks reads as empty and ignores writes.
class Control {
 public:
  virtual ~Control() = default;
  virtual const ControlSpec& Design() const = 0;

  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Twips inside the container.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Move(int left, int top, int width, int height) = 0;
  virtual void ZOrderTop() = 0;
  // Sends the control behind its siblings. The default leaves the stacking as it is, so a
  // toolkit that cannot restack still shows the control that was last brought to the top.
  virtual void ZOrderBottom() {}
  virtual void SetFocus() = 0;
  virtual bool HasFocus() const = 0;
  virtual void SetForeColour(Colour colour) = 0;
  virtual Colour ForeColour() const = 0;

  // Text box: selection in characters.
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual void SetSelStart(int start) = 0;
  virtual void SetSelLength(int length) = 0;

  // Check box (0 or 1) and option button (0 or 1).
  virtual int Value() const = 0;
  virtual void SetValue(int value) = 0;

  // List box.
  virtual int ListCount() const = 0;
  virtual std::string List(int index) const = 0;
  virtual void AddItem(const std::string& text) = 0;
  virtual void RemoveItem(int index) = 0;
  virtual void Clear() = 0;
  virtual bool Selected(int index) const = 0;
  virtual void SetSelected(int index, bool selected) = 0;  // -1: every entry
  virtual int ListIndex() const = 0;                        // the current entry, -1 for none
  virtual void SetListIndex(int index) = 0;
  virtual void SetHorizontalExtent(int pixels) = 0;
  virtual int HorizontalExtent() const = 0;
  // List box: many changes in a row. From BeginUpdate to its matching EndUpdate the box does
  // not repaint after each change; the outermost EndUpdate repaints it once. Pairs nest. Hold
  // them through ListUpdate, so that the box repaints however the change ends.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}

  // Tab strip: the selected tab, 0-based.
  virtual int SelectedTab() const = 0;
  virtual void SelectTab(int index) = 0;

  // Status bar panels, 0-based.
  virtual std::string PanelText(int panel) const = 0;
  virtual void SetPanelText(int panel, const std::string& text) = 0;

  // Toolbar window style bits (TB_GETSTYLE / TB_SETSTYLE on Win32).
  virtual uint32_t ToolbarStyle() const = 0;
  virtual void SetToolbarStyle(uint32_t style) = 0;

  // Picture box drawing in user units (see SetScale).
  virtual void SetScale(double width, double height) = 0;
  virtual void ClearSurface() = 0;
  virtual double TextWidth(const std::string& text) const = 0;
  virtual double TextHeight(const std::string& text) const = 0;
  virtual void DrawText(double x, double y, const std::string& text) = 0;
  // A filled box in the NOT-XOR pen: the destination becomes NOT (destination XOR colour).
  virtual void FillBoxNotXor(double x1, double y1, double x2, double y2, Colour colour) = 0;
  // Shows what was drawn at once; a picture the same as the one shown is not painted again.
  virtual void Refresh() = 0;
  // The same, but a picture that comes within a screen's frame of the last paint may wait for
  // the next one (a short timer, or a refresh that comes first): for a count moving on with
  // every step, faster than anyone can read it.
  virtual void RefreshSoon() = 0;
};

// Holds a list box's repainting while one bulk change runs (filling, clearing, rebuilding);
// the box repaints once when the scope ends, also when it ends early.
class ListUpdate {
 public:
  explicit ListUpdate(Control& box) : box_(box) { box_.BeginUpdate(); }
  ~ListUpdate() { box_.EndUpdate(); }
  ListUpdate(const ListUpdate&) = delete;
  ListUpdate& operator=(const ListUpdate&) = delete;

 private:
  Control& box_;
};

enum class MouseButton { Left, Right, Middle };

// Event handlers a form's owner installs. `name`/`index` address the control.
struct FormHandlers {
  std::function<void(const std::string& name, int index)> click;
  std::function<void(const std::string& menu)> menu;
  std::function<void(int button)> toolbarButton;  // 1-based, separators included
  // Called before the key reaches the control; set `key` to 0 to swallow it.
  std::function<void(const std::string& name, int index, char32_t& key)> keyPress;
  std::function<void(const std::string& name, int index, MouseButton button, double x, double y)> mouseDown;
  std::function<void(const std::string& name, int index, double x, double y)> mouseMove;
  std::function<void(const std::string& name, int index)> selectionChange;
  // `name` empty: dropped on the form itself.
  std::function<void(const std::string& name, const std::vector<std::string>& files)> drop;
  // Return false to refuse the close.
  std::function<bool()> queryClose;
};

class Form {
 public:
  virtual ~Form() = default;
  virtual const FormSpec& Design() const = 0;
  virtual Control& operator()(const std::string& name, int index = -1) = 0;

  virtual void Show() = 0;
  // Shows the form modally; returns when it is closed.
  virtual void ShowModal() = 0;
  // Closes (unloads) the form. For the main window this goes through queryClose.
  virtual void Close() = 0;
  // Asks the form to close the way its close box does; the handler may refuse.
  virtual bool RequestClose() = 0;
  virtual bool IsOpen() const = 0;

  // Outer position in twips, from the screen's top-left corner. While the window is minimised
  // or maximised, the position it takes again when restored.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual void MoveTo(int left, int top) = 0;
  // Outer size in twips.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  virtual void SetMenuVisible(const std::string& menu, bool visible) = 0;
  virtual bool MenuVisible(const std::string& menu) const = 0;
  // Pops up a hidden top menu at the mouse pointer.
  virtual void PopupMenu(const std::string& menu) = 0;

  // Width in twips of a text drawn in the form's font.
  virtual double TextWidthTwips(const std::string& text) const = 0;
  virtual WindowHandle Handle() const = 0;
};

enum class MessageIcon { None, Error, Warning, Question, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
  std::string text;
  std::string title;  // the application title when empty
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  int defaultButton = 0;  // 0-based
};

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string filter;  // "説明|*.ext|..." pairs
  std::string initialFolder;
  std::string fileName;
  uint32_t flags = 0;
  int maxFileSize = 260;  // characters of the result buffer
};

struct FileDialogResult {
  enum class Outcome { Ok, Cancelled, BufferTooSmall, Failed } outcome = Outcome::Cancelled;
  std::string fileName;  // multi-selection: folder NUL file NUL file ...
  uint32_t errorCode = 0;
};

enum class Pointer { Default, Hourglass };

// A part of the screen in twips, from the screen's top-left corner.
struct ScreenArea {
  int left = 0, top = 0, width = 0, height = 0;
};

class Toolkit;

// A box with the application title: the text, its icon, its buttons and which is the default.
MessageAnswer ShowBox(Toolkit& ui, Form* owner, const std::string& text, MessageIcon icon,
                      MessageButtons buttons = MessageButtons::Ok, int defaultButton = 0);

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  virtual std::unique_ptr<Form> CreateForm(const FormSpec& design, FormHandlers handlers) = 0;
  virtual MessageAnswer ShowMessage(Form* owner, const MessageRequest& request) = 0;
  virtual FileDialogResult ShowFileDialog(Form* owner, const FileDialogRequest& request) = 0;
  // Lets the event loop handle what is waiting (repaint, clicks), then returns.
  virtual void DoEvents() = 0;
  // The same, between the items of a long operation that yields after each of thousands: a
  // toolkit whose look at the queue is costly may skip one that comes moments after a look
  // that found nothing waiting, so a click or a repaint waits no longer than that.
  virtual void DoEventsBetweenItems() { DoEvents(); }
  virtual void SetPointer(Pointer pointer) = 0;
  virtual Pointer CurrentPointer() const = 0;
  virtual void Beep() = 0;
  virtual double TwipsPerPixelX() const = 0;
  virtual double TwipsPerPixelY() const = 0;
  // The screen less the taskbar: where windows belong.
  virtual ScreenArea WorkArea() const = 0;
  // Runs the event loop until the main form has closed.
  virtual void Run(Form& mainForm) = 0;
};

inline MessageAnswer ShowBox(Toolkit& ui, Form* owner, const std::string& text, MessageIcon icon,
                             MessageButtons buttons, int defaultButton) {
  return ui.ShowMessage(owner, MessageRequest{text, "", icon, buttons, defaultButton});
}

}  // namespace nemuris::platform
