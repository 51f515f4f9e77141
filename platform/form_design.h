// Forms described the way a form designer does: named controls with kinds, twip positions,
// captions, tooltips, tab order and properties. Each form of the program is one such table;
// the Win32 toolkit realises it as real windows, the in-memory toolkit of the tests as objects.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nemuris::platform {

// Colours are 0x00BBGGRR.
using Colour = uint32_t;
inline constexpr Colour kDefaultColour = 0xFFFFFFFFu;
inline constexpr Colour kButtonFaceColour = 0x8000000Fu;  // the system's button-face colour

enum class ControlKind {
  Button,
  TextBox,
  ListBox,
  CheckBox,
  OptionButton,
  Frame,
  Label,
  PictureBox,
  Image,
  TabStrip,
  Toolbar,
  StatusBar,
};

struct FontSpec {
  std::string face;  // e.g. "ＭＳ Ｐゴシック"; the toolkit falls back to a Japanese face it has
  double points = 9;
  bool underline = false;
  bool bold = false;
};

struct ToolbarButtonSpec {
  bool separator = false;
  int image = 0;  // 1-based image of the toolbar's image list
  std::string tooltip;
};

struct StatusPanelSpec {
  int widthTwips = 0;  // 0: takes what is left
  std::string text;
  std::string tooltip;
  bool isDate = false;  // shows today's date, kept by the status bar itself
};

struct ControlSpec {
  std::string name;
  int index = -1;  // member of an indexed group such as OptMachine(0); -1 when not
  ControlKind kind = ControlKind::Label;
  int left = 0, top = 0, width = 0, height = 0;  // twips inside the container; 0 size = automatic
  std::string text;
  std::string tooltip;
  int tabIndex = -1;
  bool visible = true;
  bool enabled = true;
  std::string container;  // frame or picture box that holds it, empty for the form itself
  int containerIndex = -1;
  Colour foreColour = kDefaultColour;
  Colour backColour = kDefaultColour;
  std::optional<FontSpec> font;
  int value = 0;              // check box or option button state
  bool isDefault = false;     // button: Enter clicks it
  bool isCancel = false;      // button: Esc clicks it
  bool multiSelect = false;   // list box: extended multiple selection
  bool acceptsDrops = false;  // takes files dropped from the file manager
  bool multiLine = false;     // text box
  bool readOnly = false;      // text box
  bool autoSize = false;      // label sized to its text
  int maxLength = 0;          // text box, 0 = no limit
  int scrollBars = 0;         // text box: 0 none, 1 horizontal, 2 vertical, 3 both
  int resource = 0;           // image: icon resource; label: mouse pointer cursor resource
  std::vector<ToolbarButtonSpec> buttons;
  std::vector<StatusPanelSpec> panels;
  std::vector<std::string> tabs;
};

struct MenuSpec {
  std::string name;
  std::string caption;   // "-" for a separator
  std::string shortcut;  // "Ctrl+B", "Shift+Del", "F1" or empty
  bool visible = true;
  std::vector<MenuSpec> items;
};

enum class BorderStyle { FixedSingle, FixedToolWindow, FixedDialog };

struct FormSpec {
  std::string name;
  std::string caption;
  int clientWidth = 0, clientHeight = 0;  // twips
  int left = 0, top = 0;                  // design position in twips
  bool clientPosition = false;            // left/top place the inner area, not the outer frame
  bool systemPosition = false;            // opens where the system puts a new window; left/top unused
  BorderStyle border = BorderStyle::FixedSingle;
  bool minButton = false;
  bool maxButton = false;
  bool showInTaskbar = true;
  bool acceptsDrops = false;
  int iconResource = 0;
  std::optional<FontSpec> font;
  std::vector<ControlSpec> controls;
  std::vector<MenuSpec> menus;
};

// A row of a design table: the control's name (and its index in an indexed group), kind, place
// and size in twips, caption and tab position. The other properties are set on the result.
inline ControlSpec DesignControl(const std::string& name, int index, ControlKind kind, int left, int top, int width,
                                 int height, const std::string& text = "", int tabIndex = -1) {
  ControlSpec c;
  c.name = name;
  c.index = index;
  c.kind = kind;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.text = text;
  c.tabIndex = tabIndex;
  return c;
}

}  // namespace nemuris::platform
