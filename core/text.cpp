#include "core/text.h"

namespace nemuris::text {
namespace {

// Length in bytes of the UTF-8 sequence that starts with `lead`; 1 for a stray byte, so
// that malformed text still advances.
size_t SequenceLength(const std::string& s, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  size_t len = 1;
  if (lead >= 0xF0 && lead <= 0xF4) len = 4;
  else if (lead >= 0xE0) len = 3;
  else if (lead >= 0xC2 && lead <= 0xDF) len = 2;
  if (i + len > s.size()) return 1;
  for (size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

}  // namespace

size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++n;
  return n;
}

size_t ByteOffsetOfChar(const std::string& s, size_t chars) {
  size_t i = 0;
  while (chars > 0 && i < s.size()) {
    i += SequenceLength(s, i);
    --chars;
  }
  return i;
}

std::string CharLeft(const std::string& s, size_t n) { return s.substr(0, ByteOffsetOfChar(s, n)); }

std::string CharRight(const std::string& s, size_t n) {
  const size_t count = CharCount(s);
  return n >= count ? s : s.substr(ByteOffsetOfChar(s, count - n));
}

std::string CharMid(const std::string& s, size_t start, size_t len) {
  const size_t from = ByteOffsetOfChar(s, start);
  if (len == std::string::npos) return s.substr(from);
  const std::string rest = s.substr(from);
  return rest.substr(0, ByteOffsetOfChar(rest, len));
}

std::string RemoveFirstChar(const std::string& s) { return CharMid(s, 1); }

std::string RemoveLastChar(const std::string& s) {
  const size_t count = CharCount(s);
  return count == 0 ? s : CharLeft(s, count - 1);
}

std::string CharAt(const std::string& s, size_t index) { return CharMid(s, index, 1); }

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace nemuris::text
