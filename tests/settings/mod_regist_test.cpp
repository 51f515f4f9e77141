// The settings store against the in-memory registry: defaults, round trips in the code page,
// values that someone else stored with other types, silent failures, and the two deletions.
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "settings/mod_regist.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

using settings::RegReadText;
using settings::RegWriteText;

const std::string kSettings = "Software\\Kumotobi\\Nemuris\\Settings";

void FailNext(testing::MemoryPlatform& p, const std::string& operation) {
  p.faults.FailAt(operation, p.faults.Calls(operation) + 1);
}

TEST(RegReadText, MissingKeyOrValueGivesEachReadersOwnDefault) {
  testing::MemoryPlatform p;
  EXPECT_EQ("Nothing", RegReadText(p.platform, "Nemuris", "Settings", "DefaultDirName", "Nothing"));
  EXPECT_EQ("c", RegReadText(p.platform, "Nemuris", "Machine", "FDDrive", "c"));
  EXPECT_EQ("err", RegReadText(p.platform, "Nemuris", "Machine", "FDDrive", "err"));
  EXPECT_EQ("", RegReadText(p.platform, "Nemuris", "Machine", "FDDrive", ""));
  // The key exists but not the value.
  ASSERT_TRUE(RegWriteText(p.platform, "Nemuris", "Machine", "Machine", "2"));
  EXPECT_EQ("err", RegReadText(p.platform, "Nemuris", "Machine", "FDDrive", "err"));
  // A failing query counts as a missing value.
  FailNext(p, "registry.QueryValue");
  EXPECT_EQ("0", RegReadText(p.platform, "Nemuris", "Machine", "Machine", "0"));
}

TEST(RegWriteText, CreatesKeyAndSectionAndStoresCodePageTextWithItsNul) {
  testing::MemoryPlatform p;
  ASSERT_FALSE(p.registry.KeyExists("Software\\Kumotobi\\Nemuris"));
  ASSERT_TRUE(RegWriteText(p.platform, "Nemuris", "Settings", "DefaultDirName", "C:\\バックアップ"));
  EXPECT_TRUE(p.registry.KeyExists("Software\\Kumotobi\\Nemuris"));
  EXPECT_TRUE(p.registry.KeyExists(kSettings));
  // Six double-byte characters take two bytes each: 3 + 12 bytes and the NUL.
  const std::string raw = p.registry.keys["software\\kumotobi\\nemuris\\settings"]["defaultdirname"];
  EXPECT_EQ(std::string("C:\\\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v", 15) + std::string(1, '\0'), raw);
  EXPECT_EQ("C:\\バックアップ", RegReadText(p.platform, "Nemuris", "Settings", "DefaultDirName", "Nothing"));

  // The empty text is a value: readers get it, not their defaults.
  ASSERT_TRUE(RegWriteText(p.platform, "Nemuris", "Machine", "FDDrive", ""));
  EXPECT_EQ("", RegReadText(p.platform, "Nemuris", "Machine", "FDDrive", "c"));
}

TEST(RegWriteText, FailuresAreSilentAndNeverStoreAMangledText) {
  testing::MemoryPlatform p;
  ASSERT_TRUE(RegWriteText(p.platform, "Nemuris", "Settings", "DefaultDirName", "D:\\Backup"));
  // A character the code page cannot hold: the old value stays rather than a '?'.
  EXPECT_FALSE(RegWriteText(p.platform, "Nemuris", "Settings", "DefaultDirName", "D:\\한국"));
  EXPECT_EQ("D:\\Backup", p.registry.Text(kSettings, "DefaultDirName"));
  // A key that can neither be opened nor created.
  FailNext(p, "registry.SetStringValue");
  EXPECT_FALSE(RegWriteText(p.platform, "Nemuris", "Settings", "Version", "244"));
  EXPECT_FALSE(p.registry.Text(kSettings, "Version").has_value());
}

// Data stored by someone else: what the text reads as, and what the number readers make of it.
TEST(RegReadText, ForeignDataReadsSafely) {
  struct Case {
    const char* what;
    std::string data;
    std::string text;  // with the default "DEF"
    double number;     // ReadNumber of that text
  } cases[] = {
      {"zero bytes", std::string(), "", 0},
      {"only the NUL", std::string(1, '\0'), "", 0},
      {"REG_DWORD 1", std::string("\x01\0\0\0", 4), "\x01", 0},
      {"REG_DWORD 0x31", std::string("1\0\0\0", 4), "1", 1},
      {"REG_SZ without its NUL", "244", "244", 244},
      {"REG_BINARY cut double-byte character", "\x83", "DEF", 0},
      {"REG_BINARY unassigned bytes", "\xFD\xFE\xFF", "DEF", 0},
      {"text after an inner NUL", std::string("12\0junk\x83", 8), "12", 12},
      {"exponent", std::string("1e10\0", 5), "1e10", 1},
      {"minus zero", std::string("-0\0", 3), "-0", 0},
      {"blank then digits then letters", std::string(" 12abc\0", 7), " 12abc", 12},
  };
  for (const Case& c : cases) {
    testing::MemoryPlatform p;
    p.registry.SetRaw(kSettings, "FdBackup", c.data);
    const std::string text = RegReadText(p.platform, "Nemuris", "Settings", "FdBackup", "DEF");
    EXPECT_EQ(c.text, text) << c.what;
    if (text != "DEF") {
      EXPECT_EQ(c.number, numbers::ReadNumber(text)) << c.what;
    }
  }
}

TEST(RemoveProgramKey, RemovesEveryCreatedSectionButKeepsTheParentAndTheLegacyArea) {
  testing::MemoryPlatform p;
  for (const char* section : {"Settings", "Directory", "WindowPos", "Machine"}) {
    ASSERT_TRUE(RegWriteText(p.platform, "Nemuris", section, "X", "1"));
  }
  ASSERT_TRUE(RegWriteText(p.platform, "Other", "Settings", "X", "1"));
  p.registry.legacy["nemuris\\set\\version"] = "2.0";

  settings::RemoveProgramKey(p.platform, "Nemuris");
  EXPECT_FALSE(p.registry.KeyExists("Software\\Kumotobi\\Nemuris"));
  for (const char* section : {"Settings", "Directory", "WindowPos", "Machine"}) {
    EXPECT_FALSE(p.registry.KeyExists("Software\\Kumotobi\\Nemuris\\" + std::string(section))) << section;
  }
  EXPECT_TRUE(p.registry.KeyExists("Software\\Kumotobi"));
  EXPECT_TRUE(p.registry.KeyExists("Software\\Kumotobi\\Other\\Settings"));
  EXPECT_EQ(1u, p.registry.legacy.size());

  // Nothing left to delete, or a failing delete: no crash, nothing reported.
  settings::RemoveProgramKey(p.platform, "Nemuris");
  FailNext(p, "registry.DeleteKeyTree");
  settings::RemoveProgramKey(p.platform, "Other");
  EXPECT_TRUE(p.registry.KeyExists("Software\\Kumotobi\\Other\\Settings"));
}

TEST(ClearLegacySettings, DeletesTheProgramsEntriesOnlyWhenItsVersionIsSet) {
  struct Case {
    const char* what;
    std::optional<std::string> version;
    bool cleared;
  } cases[] = {
      {"a version", std::string("2.1"), true},
      {"an empty version", std::string(), false},
      {"no version", std::nullopt, false},
  };
  for (const Case& c : cases) {
    testing::MemoryPlatform p;
    if (c.version) p.registry.legacy["nemuris\\set\\version"] = *c.version;
    p.registry.legacy["nemuris\\window\\top"] = "100";
    p.registry.legacy["other\\set\\version"] = "9";
    settings::ClearLegacySettings(p.platform);
    EXPECT_EQ(c.cleared, p.registry.legacy.count("nemuris\\window\\top") == 0) << c.what;
    EXPECT_EQ(1u, p.registry.legacy.count("other\\set\\version")) << c.what;
  }
}

}  // namespace
}  // namespace nemuris
