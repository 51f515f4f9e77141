// Fuzz target: a text, a selection and a run of keys typed into the destination text box
// through FilterPathKey, with the user moving the selection in between. After each key the
// box must hold valid UTF-8 with the selection inside it, and the key must have had exactly
// the effect the filter's rules give it. Built by tools/fuzz.sh.
//
// Input: one byte for the length of the text, its characters, two bytes for the selection,
// then actions: 0xFF with two bytes moves the selection, any other byte starts a key.
// A character is one byte from the table below, or a byte past it and two more giving a
// character of the basic plane.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/filter_path_key.h"
#include "app/frm_main_form.h"
#include "core/text.h"
#include "tests/support/memory_platform.h"

namespace {

using namespace nemuris;

const char32_t kTable[] = {
    U'\\', U'/', U':', U'"', U'*', U'?', U'<', U'>', U'|', U'C', U'D', U'a', U'.', U' ', U'-',
    8,        // Backspace
    13, 27, 1, 0x7F,
    U'ソ',    // Shift-JIS 0x83 0x5C: a trail byte that is a backslash
    U'表',    // 0x95 0x5C
    U'ｱ', U'¥', U'＼', U'／', U'：', U'é',
    0x20BB7,  // outside the basic plane: four bytes in UTF-8 (typed keys never are)
};
constexpr size_t kTableSize = sizeof kTable / sizeof kTable[0];

struct Input {
  const std::uint8_t* p;
  size_t n, pos = 0;
  bool More() const { return pos < n; }
  std::uint8_t Byte() { return pos < n ? p[pos++] : 0; }
  char32_t Char() {
    const std::uint8_t b = Byte();
    if (b < kTableSize) return kTable[b];
    const char32_t c = static_cast<char32_t>(Byte()) << 8 | Byte();
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return U'x';
    return c;
  }
};

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

bool IsSeparator(const std::string& ch) { return ch == "\\" || ch == "/"; }

bool IsBanned(char32_t key) {
  return key == U'"' || key == U'*' || key == U'?' || key == U'<' || key == U'>' || key == U'|';
}

int SeparatorPairs(const std::string& s) {
  int pairs = 0;
  for (size_t i = 1; i < s.size(); ++i) pairs += (s[i - 1] == '\\' || s[i - 1] == '/') && (s[i] == '\\' || s[i] == '/');
  return pairs;
}

int BannedCount(const std::string& s) {
  int count = 0;
  for (char c : s) count += c == '"' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|';
  return count;
}

struct State {
  std::string text;
  int start, length, beeps;
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// What the box must hold after `key` was typed in state `b`.
void CheckKey(const State& b, char32_t key, const State& a) {
  using text::CharLeft;
  using text::CharMid;
  const int length = static_cast<int>(text::CharCount(b.text));
  const auto unchanged = [&](bool beep, bool keepsSelection) {
    Check(a.text == b.text && a.start == b.start && a.length == (keepsSelection ? b.length : 0));
    Check(a.beeps == b.beeps + (beep ? 1 : 0));
  };
  if (key == U'\\' || key == U'/') {
    Check(SeparatorPairs(a.text) <= SeparatorPairs(b.text));
    if (b.start <= 1) return unchanged(true, true);
    const std::string before = text::CharAt(b.text, b.start - 1);
    const std::string after = b.start < length ? text::CharAt(b.text, b.start) : std::string();
    if (IsSeparator(before) || IsSeparator(after)) return unchanged(true, false);
    // Typed at the caret: a selection is never replaced by a separator.
    Check(a.text == CharLeft(b.text, b.start) + Utf8(key) + CharMid(b.text, b.start));
    Check(a.start == b.start + 1 && a.length == 0 && a.beeps == b.beeps);
    return;
  }
  if (key == U':') {
    if (b.start != 1) return unchanged(true, true);
    Check(a.beeps == b.beeps && a.start == 2 && a.length == 0 && text::CharAt(a.text, 1) == ":");
    const size_t colon = b.text.find(':', text::ByteOffsetOfChar(b.text, 1));
    if (colon != std::string::npos) {
      std::string moved = b.text;
      moved.erase(colon, 1);
      Check(a.text == CharLeft(moved, 1) + ":" + CharMid(moved, 1));
    } else {
      Check(a.text == CharLeft(b.text, 1) + ":" + CharMid(b.text, 1 + b.length));
    }
    return;
  }
  if (IsBanned(key)) return unchanged(true, true);
  Check(a.beeps == b.beeps);
  if (key == 8) {
    if (b.length > 0) {
      Check(a.text == CharLeft(b.text, b.start) + CharMid(b.text, b.start + b.length) && a.start == b.start);
    } else if (b.start > 0) {
      Check(a.text == CharLeft(b.text, b.start - 1) + CharMid(b.text, b.start) && a.start == b.start - 1);
    } else {
      Check(a.text == b.text);
    }
    return;
  }
  if (key < 32) return unchanged(false, true);
  Check(a.text == CharLeft(b.text, b.start) + Utf8(key) + CharMid(b.text, b.start + b.length));
  Check(a.start == b.start + 1 && a.length == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  testing::MemoryPlatform p;
  platform::FormHandlers handlers;
  std::unique_ptr<platform::Form> owner;
  handlers.keyPress = [&](const std::string& name, int, char32_t& key) {
    if (name == "TxtBackUpDir") gui::FilterPathKey((*owner)(name), key, p.ui);
  };
  owner = p.ui.CreateForm(app::FrmMainSpec(), handlers);
  auto& form = static_cast<testing::MemoryForm&>(*owner);
  auto& box = form.Get("TxtBackUpDir");

  std::string initial;
  for (int n = in.Byte() % 48; n > 0 && in.More(); --n) initial += Utf8(in.Char());
  box.SetText(initial);
  box.SetSelStart(in.Byte());
  box.SetSelLength(in.Byte());

  for (int keys = 0; in.More() && keys < 256; ++keys) {
    if (in.p[in.pos] == 0xFF) {
      ++in.pos;
      box.SetSelStart(in.Byte());
      box.SetSelLength(in.Byte());
      continue;
    }
    const char32_t key = in.Char();
    if (key >= 0x10000) continue;  // a key press is one character of the basic plane
    const State before{box.Text(), box.SelStart(), box.SelLength(), p.ui.beeps};
    form.Type("TxtBackUpDir", key);
    const State after{box.Text(), box.SelStart(), box.SelLength(), p.ui.beeps};

    Check(ValidUtf8(after.text));
    const int length = static_cast<int>(text::CharCount(after.text));
    Check(after.start >= 0 && after.length >= 0 && after.start + after.length <= length);
    Check(BannedCount(after.text) <= BannedCount(before.text));
    CheckKey(before, key, after);
  }
  return 0;
}
