// The shared text and number rules, as tables.
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"

namespace nemuris {
namespace {

TEST(Text, CountsCharactersNotBytes) {
  struct Case {
    std::string s;
    size_t chars;
    std::string right7, left1, withoutFirst, withoutLast;
  } cases[] = {
      {"", 0, "", "", "", ""},
      {"a", 1, "a", "a", "", ""},
      {"list.baklst", 11, ".baklst", "l", "ist.baklst", "list.bakls"},
      {"表.baklst", 8, ".baklst", "表", ".baklst", "表.bakls"},
      {"ねむりす", 4, "ねむりす", "ね", "むりす", "ねむり"},
      {"C:\\ソフト\\能力.txt", 13, "\\能力.txt", "C", ":\\ソフト\\能力.txt", "C:\\ソフト\\能力.tx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.chars, text::CharCount(c.s)) << c.s;
    EXPECT_EQ(c.right7, text::CharRight(c.s, 7)) << c.s;
    EXPECT_EQ(c.left1, text::CharLeft(c.s, 1)) << c.s;
    EXPECT_EQ(c.withoutFirst, text::RemoveFirstChar(c.s)) << c.s;
    EXPECT_EQ(c.withoutLast, text::RemoveLastChar(c.s)) << c.s;
  }
  EXPECT_EQ("む", text::CharAt("ねむりす", 1));
  EXPECT_EQ("りす", text::CharMid("ねむりす", 2));
  EXPECT_EQ("", text::CharAt("ab", 5));
  EXPECT_EQ("/H", text::UpperAscii("/h"));
  EXPECT_EQ("ＡＢ/H", text::UpperAscii("ＡＢ/h"));  // only ASCII letters fold
}

TEST(Text, MalformedBytesStillAdvance) {
  const std::string broken = "a\xE3\x81z\xFF";
  EXPECT_EQ(5u, text::CharCount(broken));
  EXPECT_EQ("\xFF", text::CharRight(broken, 1));
}

TEST(Numbers, ReadNumberTakesTheLeadingNumber) {
  struct Case {
    std::string s;
    double value;
  } cases[] = {
      {"1", 1},       {"2x", 2},       {"", 0},        {"abc", 0},      {"  12abc", 12}, {" 12abc", 12},
      {"-0", 0},      {"-1", -1},      {"+3", 3},      {"1e10", 1},     {"2.5", 2.5},    {".5", 0.5},
      {"-", 0},       {"0430", 430},   {"244", 244},   {"1.5.2", 1.5},  {"\t7", 7},      {"x1", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.value, numbers::ReadNumber(c.s)) << '"' << c.s << '"';
}

TEST(Numbers, RoundsHalfToEven) {
  struct Case {
    double v;
    int64_t r;
  } cases[] = {{12.5, 12}, {37.5, 38}, {312.5, 312}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2},
               {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {0, 0},   {1.0 / 1024, 0}, {3333.3, 3333}};
  for (const auto& c : cases) EXPECT_EQ(c.r, numbers::RoundHalfEven(c.v)) << c.v;
}

TEST(Numbers, ParseInt16AcceptsOnlyWholeNumbersInRange) {
  struct Case {
    std::string s;
    std::optional<int16_t> v;
  } cases[] = {{"-120", -120}, {"300", 300},  {"40000", std::nullopt}, {"abc", std::nullopt}, {"32767", 32767},
               {"-32768", -32768}, {"32768", std::nullopt}, {"", std::nullopt}, {" 12 ", 12}, {"1.5", std::nullopt},
               {"1e3", std::nullopt}, {"-", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(c.v, numbers::ParseInt16(c.s)) << '"' << c.s << '"';
}

TEST(Numbers, Formats) {
  EXPECT_EQ("12,345,678", numbers::FormatGrouped(12345678));
  EXPECT_EQ("1,234,567,890", numbers::FormatGrouped(1234567890));
  EXPECT_EQ("2", numbers::FormatGrouped(2));
  EXPECT_EQ("999", numbers::FormatGrouped(999));
  EXPECT_EQ("1,000", numbers::FormatGrouped(1000));
  EXPECT_EQ("2,930", numbers::FormatGrouped(2930));

  struct Fixed {
    double v;
    int minInt;
    std::string s;
  } fixed[] = {{5.26, 1, "5.3"}, {0, 1, "0.0"}, {100, 3, "100.0"}, {7.7, 3, "007.7"}, {12.25, 1, "12.2"},
               {12.35, 1, "12.4"}, {99.96, 2, "100.0"}};
  for (const auto& f : fixed) EXPECT_EQ(f.s, numbers::FormatFixed(f.v, 1, f.minInt)) << f.v;

  struct Short {
    double v;
    std::string s;
  } shorts[] = {{5.3, "5.3"}, {20, "20"}, {100, "100"}, {0, "0"}, {99.95, "100"}, {12.5, "12.5"}, {33.3, "33.3"}};
  for (const auto& s : shorts) EXPECT_EQ(s.s, numbers::FormatShortDecimal(s.v)) << s.v;
}

TEST(Paths, FileAndFolderParts) {
  struct Case {
    std::string path, file, folder;
  } cases[] = {
      {"C:\\WINDOWS\\Nemuris\\20000803", "20000803", "C:\\WINDOWS\\Nemuris\\"},
      {"C:\\WINDOWS\\", "", "C:\\WINDOWS\\"},
      {"Win.ini", "", ""},
      {"", "", ""},
      {"C:\\", "", "C:\\"},
      // Shift-JIS would end 表 and ソ in 0x5C; in UTF-8 they are whole characters.
      {"C:\\表示\\ソフト", "ソフト", "C:\\表示\\"},
      {"D:\\能力\\表.txt", "表.txt", "D:\\能力\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.file, paths::PathFilePart(c.path)) << c.path;
    EXPECT_EQ(c.folder, paths::PathFolderPart(c.path)) << c.path;
  }
}

// A path shortened to a line of so many characters, the way the progress window shows its
// destination.
TEST(Paths, ShortenPathMiddleKeepsTheDriveAndTheLastComponentWhole) {
  struct Case {
    const char* path;
    size_t width;  // characters that fit
    const char* shown;
  } cases[] = {
      {"C:\\WINDOWS\\Nemuris\\20270103", 40, "C:\\WINDOWS\\Nemuris\\20270103"},
      {"C:\\WINDOWS\\Nemuris\\20270103", 27, "C:\\WINDOWS\\Nemuris\\20270103"},
      {"C:\\WINDOWS\\Nemuris\\20270103", 26, "C:\\...\\Nemuris\\20270103"},
      {"C:\\WINDOWS\\Nemuris\\20270103", 10, "C:\\...\\20270103"},
      {"C:\\Documents and Settings\\利用者\\バックアップ\\毎日\\20270103", 28, "C:\\...\\バックアップ\\毎日\\20270103"},
      {"C:\\Documents and Settings\\利用者\\バックアップ\\毎日\\20270103", 29, "C:\\...\\利用者\\バックアップ\\毎日\\20270103"},
      {"C:\\Backup\\a\\very\\deep\\folder\\20270103", 34, "C:\\Backup\\...\\deep\\folder\\20270103"},
      {"C:\\20270103", 5, "C:\\20270103"},
      {"20270103", 3, "20270103"},
  };
  for (const Case& c : cases) {
    const auto fits = [&](const std::string& s) { return text::CharCount(s) <= c.width; };
    EXPECT_EQ(c.shown, paths::ShortenPathMiddle(c.path, fits)) << c.path << " in " << c.width;
  }
}

}  // namespace
}  // namespace nemuris
