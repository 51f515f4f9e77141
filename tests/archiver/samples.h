// Test data made on the spot: deterministic generators for the kinds of member the archiver
// must handle, and small helpers shared by the archiver tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nemuris::lzh::testing {

using Bytes = std::vector<std::uint8_t>;

// xorshift32, so every run and platform sees the same bytes.
class Random {
 public:
  explicit Random(std::uint32_t seed) : s_(seed ? seed : 1) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint32_t s_;
};

inline Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
  Random r(seed);
  Bytes b(n);
  for (auto& x : b) x = std::uint8_t(r.Next() >> 24);
  return b;
}

// English-like text: words from a small vocabulary, lines and punctuation.
inline Bytes Text(std::size_t n, std::uint32_t seed) {
  static const char* const words[] = {
      "the", "backup", "of", "registry", "files", "is", "written", "to", "an", "archive",
      "and", "every", "member", "keeps", "its", "date", "program", "window", "system",
      "copy", "restore", "Windows", "folder", "disk", "user", "settings", "data", "time",
      "license", "software", "free", "you", "may", "distribute", "modify", "under", "terms"};
  Random r(seed);
  std::string s;
  int col = 0;
  while (s.size() < n) {
    const char* w = words[r.Below(sizeof words / sizeof *words)];
    s += w;
    col += int(std::string(w).size()) + 1;
    if (r.Below(11) == 0) s += ',';
    if (col > 70) {
      s += r.Below(4) == 0 ? ".\r\n" : "\r\n";
      col = 0;
    } else {
      s += ' ';
    }
  }
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

// Something like machine code and tables: repeated instruction patterns, small integers,
// pointers that grow, zero padding.
inline Bytes Binary(std::size_t n, std::uint32_t seed) {
  Random r(seed);
  Bytes b;
  b.reserve(n);
  std::uint32_t addr = 0x401000;
  static const std::uint8_t ops[][4] = {
      {0x55, 0x89, 0xE5, 0x83}, {0x8B, 0x45, 0x08, 0x50}, {0xE8, 0x00, 0x00, 0x00},
      {0xC3, 0x90, 0x90, 0x90}, {0x6A, 0x00, 0xFF, 0x15}, {0x85, 0xC0, 0x74, 0x0A}};
  while (b.size() < n) {
    switch (r.Below(4)) {
      case 0: {
        const auto& o = ops[r.Below(6)];
        b.insert(b.end(), o, o + 4);
        break;
      }
      case 1:
        addr += r.Below(64) * 4;
        for (int k = 0; k < 4; k++) b.push_back(std::uint8_t(addr >> (8 * k)));
        break;
      case 2:
        b.push_back(std::uint8_t(r.Below(16)));
        break;
      default:
        b.insert(b.end(), r.Below(24), 0);
    }
  }
  b.resize(n);
  return b;
}

// Long runs of one byte with short breaks.
inline Bytes Runs(std::size_t n) {
  Bytes b(n, 'A');
  for (std::size_t i = 70000; i < n; i += 70001) b[i] = 'B';
  return b;
}

struct Sample {
  const char* name;  // lower case: level-0 names are read back in lower case by some tools
  Bytes data;
};

// The members every compatibility test covers.
inline std::vector<Sample> StandardSamples() {
  return {
      {"empty.dat", {}},
      {"one.dat", {'x'}},
      {"8k.dat", Text(8192, 3)},
      {"64k.dat", Binary(65536, 4)},
      {"random.dat", RandomBytes(1 << 20, 5)},
      {"text.txt", Text(300000, 6)},
      {"binary.bin", Binary(400000, 7)},
      {"runs.dat", Runs(500000)},
  };
}

}  // namespace nemuris::lzh::testing
