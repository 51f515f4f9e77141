#include "gui/filter_path_key.h"

#include "core/text.h"

namespace nemuris::gui {
namespace {

bool IsSeparator(const std::string& ch) { return ch == "\\" || ch == "/"; }

void Swallow(char32_t& key, platform::Toolkit& ui, bool beep) {
  key = 0;
  if (beep) ui.Beep();
}

}  // namespace

void FilterPathKey(platform::Control& box, char32_t& key, platform::Toolkit& ui) {
  const int p = box.SelStart();
  const std::string text = box.Text();
  const int length = static_cast<int>(text::CharCount(text));

  if (key == U'\\' || key == U'/') {
    if (p <= 1) {
      Swallow(key, ui, true);  // the selection stays as it was
      return;
    }
    // The neighbours are looked at by moving the selection over them, which drops any
    // selection: a separator never replaces selected text.
    box.SetSelStart(p - 1);
    box.SetSelLength(1);
    const std::string before = text::CharAt(text, static_cast<size_t>(p - 1));
    box.SetSelStart(p);
    std::string after;
    if (p < length) {
      box.SetSelLength(1);
      after = text::CharAt(text, static_cast<size_t>(p));
    }
    box.SetSelLength(0);
    if (IsSeparator(before) || IsSeparator(after)) Swallow(key, ui, true);
    return;
  }

  if (key == U':') {
    if (p != 1) {
      Swallow(key, ui, true);
      return;
    }
    // A drive colon typed after the first character moves any colon further on to that place.
    const size_t colon = text.find(':', text::ByteOffsetOfChar(text, 1));
    if (colon != std::string::npos) {
      std::string edited = text;
      edited.erase(colon, 1);
      const size_t first = text::ByteOffsetOfChar(edited, 1);
      edited.insert(first, ":");
      box.SetText(edited);
      box.SetSelStart(2);
      box.SetSelLength(0);
      Swallow(key, ui, false);
    }
    return;
  }

  switch (key) {
    case U'"':
    case U'*':
    case U'?':
    case U'<':
    case U'>':
    case U'|':
      Swallow(key, ui, true);
      return;
    default:
      return;
  }
}

}  // namespace nemuris::gui
