// Reading a batch text back as lines, for the tests of the batches the program writes.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nemuris::testing {

using Strings = std::vector<std::string>;

// The lines of a text whose every line, the last one included, ends with CR LF.
inline Strings Lines(const std::string& text) {
  Strings out;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) out.push_back(text.substr(from, at - from));
  EXPECT_EQ(text.size(), from) << "every line, the last one included, ends with CR LF";
  return out;
}

// True when every line of `part` is in `whole`, in the same order (other lines may come between).
inline bool InOrder(const Strings& part, const Strings& whole) {
  auto at = whole.begin();
  for (const auto& line : part) {
    at = std::find(at, whole.end(), line);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

}  // namespace nemuris::testing
