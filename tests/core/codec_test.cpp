// UTF-8 <-> CP932 through the platform's converter: Shift-JIS names whose trail byte is 0x5C
// keep their backslashes right, and a character CP932 cannot hold is an error.
#include <gtest/gtest.h>

#include "core/paths.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

TEST(Codec, ConvertsJapaneseBothWays) {
  testing::IconvCodec codec;
  struct Case {
    std::string utf8, sjis;
  } cases[] = {
      {"C:\\WINDOWS\\Win.ini", "C:\\WINDOWS\\Win.ini"},
      {"表", "\x95\x5C"},
      {"ソ", "\x83\x5C"},
      {"能", "\x94\x5C"},
      {"C:\\表\\ソ.txt", "C:\\\x95\x5C\\\x83\x5C.txt"},
      {"ﾌﾟﾛｸﾞﾗﾑ", "\xCC\xDF\xDB\xB8\xDE\xD7\xD1"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.sjis, codec.ToSystem(c.utf8).value_or("<error>")) << c.utf8;
    EXPECT_EQ(c.utf8, codec.FromSystem(c.sjis).value_or("<error>")) << c.utf8;
  }
}

TEST(Codec, TrailByte5CNeverSplitsAPath) {
  testing::IconvCodec codec;
  // Read from the code page, then split: the folder and file parts are the real ones.
  const std::string path = codec.FromSystem("C:\\\x95\x5C\\\x83\x5C").value();
  EXPECT_EQ("ソ", paths::PathFilePart(path));
  EXPECT_EQ("C:\\表\\", paths::PathFolderPart(path));
}

TEST(Codec, RefusesWhatTheCodePageCannotHold) {
  testing::IconvCodec codec;
  EXPECT_FALSE(codec.ToSystem("emoji \xF0\x9F\x98\x80").has_value());
  EXPECT_FALSE(codec.ToSystem("한국어").has_value());
  EXPECT_FALSE(codec.FromSystem("\x81").has_value());  // a lead byte with no trail
}

}  // namespace
}  // namespace nemuris
