// Character-counting helpers for UTF-8 text. Every rule that speaks of "characters" (the last
// seven characters of a name, removing the first character, caret positions) goes through
// these, never through byte offsets.
#pragma once
#include <string>

namespace nemuris::text {

// Number of characters (code points) in a UTF-8 text. A malformed byte counts as one character.
size_t CharCount(const std::string& s);
// Byte offset of character number `chars` (clamped to the end).
size_t ByteOffsetOfChar(const std::string& s, size_t chars);
// The first / last `n` characters, and `len` characters from character `start` (0-based).
std::string CharLeft(const std::string& s, size_t n);
std::string CharRight(const std::string& s, size_t n);
std::string CharMid(const std::string& s, size_t start, size_t len = std::string::npos);
std::string RemoveFirstChar(const std::string& s);
std::string RemoveLastChar(const std::string& s);
// The character at `index` as its own UTF-8 text, empty when past the end.
std::string CharAt(const std::string& s, size_t index);
// ASCII-only case folding, as the program's comparisons of switches need ("/h" is "/H").
std::string UpperAscii(std::string s);
bool EndsWith(const std::string& s, const std::string& tail);
// CR LF, the line end of every file and message the program writes.
inline constexpr const char* kCrLf = "\r\n";

}  // namespace nemuris::text
