// The restore menu beside the dated backups: what it lists, in which order, with which marks and
// keys, which batch each key runs, and when it is written, replaced, left alone or removed.
#include "backup/restore_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "backup/dos_paths.h"
#include "tests/backup/batch_lines.h"
#include "tests/backup/real_program.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

using testing::InOrder;
using testing::Lines;
using testing::Strings;

TEST(RestoreMenu, DatesAsAJapaneseReaderReadsThem) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"20000803", "2000/08/03 (Thu)"}, {"20000229", "2000/02/29 (Tue)"}, {"19991231", "1999/12/31 (Fri)"},
      {"20010101", "2001/01/01 (Mon)"}, {"21000301", "2100/03/01 (Mon)"}, {"20011202", "2001/12/02 (Sun)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, backup::MenuDate(c.name)) << c.name;
}

class RestoreMenuTest : public ::testing::Test {
 protected:
  const std::string parent = "C:\\Backup";
  // A backup of one file whose products are as the run makes them (so proven whole when all
  // three are there).
  void Backup(const std::string& name, const Strings& products = {".exe", ".bat", ".baklst"}) {
    static const std::string program = testing::RealProgram({{"0.ast", "@Echo off\r\n"}});
    for (const auto& ext : products) {
      const std::string bytes = ext == ".exe" ? program : ext == ".bat" ? "Echo off\r\nEcho on\r\n\r\n" : "C:\\Autoexec.bat\r\n";
      p.fs.AddFile(parent + "\\" + name + "\\" + name + ext, bytes);
    }
  }
  std::string Write() { return backup::WriteRestoreMenu(p.platform, parent, "C:\\WINDOWS"); }
  std::optional<std::string> Menu() { return p.fs.ReadWholeFile(parent + "\\RESTORE.BAT"); }
  testing::MemoryPlatform p;
};

TEST_F(RestoreMenuTest, ListsTheDatedBackupsNewestFirstAndRunsTheOneChosen) {
  Backup("20000801");
  Backup("20000803");
  Backup("20000802", {".exe", ".bat"});      // its list copy is missing: not whole
  Backup("20000804", {".exe", ".baklst"});   // a restore floppy's backup: no batch to run
  Backup("20000231");                        // no date
  Backup("Old stuff");
  p.fs.AddFile(parent + "\\20000805", "a file, not a folder");
  ASSERT_EQ("", Write());
  const auto menu = Menu();
  ASSERT_TRUE(menu);
  const Strings lines = Lines(*menu);
  const std::string b1 = "C:\\Backup\\20000803\\20000803", b2 = "C:\\Backup\\20000802\\20000802",
                    b3 = "C:\\Backup\\20000801\\20000801";
  const Strings expected = {
      "Echo off",
      "Echo      Restoration Menu of 'Nemuris-no-hako'",
      "Echo   The backups in C:\\Backup, newest first:",
      "Set NMRS=",
      "If not exist " + b1 + ".Exe Set NMRS=  (not whole)",
      "If not exist " + b1 + ".Bat Set NMRS=  (not whole)",
      "Echo     1  2000/08/03 (Thu)%NMRS%",
      "Echo     2  2000/08/02 (Wed)  (not whole)",
      "Set NMRS=",
      "If not exist " + b3 + ".Exe Set NMRS=  (not whole)",
      "If not exist " + b3 + ".Bat Set NMRS=  (not whole)",
      "Echo     3  2000/08/01 (Tue)%NMRS%",
      "Set NMRS=",
      "If \"%1\"==\"1\" goto B1",
      "If \"%1\"==\"2\" goto B2",
      "If \"%1\"==\"3\" goto B3",
      "If not \"%1\"==\"\" goto Unknown",
      "If not exist C:\\WINDOWS\\Command\\CHOICE.COM goto Type",
      "Path=C:\\WINDOWS\\Command",
      "Choice /C:123Q Restore which backup? Its number, or Q to quit ",
      "If errorlevel 4 goto Quit",
      "If errorlevel 3 goto B3",
      "If errorlevel 2 goto B2",
      "If errorlevel 1 goto B1",
      "goto Quit",
      ":Type",
      "Echo     C:\\Backup\\RESTORE 1",
      "goto End",
      ":Unknown",
      ":Quit",
      "Echo   Nothing was restored.",
      "goto End",
      ":B1",
      b1 + ".Bat",
      ":B2",
      b2 + ".Bat",
      ":B3",
      b3 + ".Bat",
      ":End",
      "Echo on",
  };
  EXPECT_TRUE(InOrder(expected, lines)) << *menu;
  for (const char* gone : {"20000804", "20000231", "Old stuff", "20000805"})
    EXPECT_EQ(std::string::npos, menu->find(gone)) << gone;
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), backup::kDosCommandLineLimit) << l;
    for (char ch : l) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "plain ASCII: " << l;
  }
}

TEST_F(RestoreMenuTest, NineAtMostOnePercentIsTwoAndNothingLeftRemovesIt) {
  for (int day = 1; day <= 11; ++day) Backup("200008" + std::string(day < 10 ? "0" : "") + std::to_string(day));
  ASSERT_EQ("", Write());
  std::string menu = Menu().value_or("");
  EXPECT_NE(std::string::npos, menu.find("Echo     9  2000/08/03 (Thu)%NMRS%\r\n"));
  EXPECT_EQ(std::string::npos, menu.find("20000802\\20000802.Bat"));
  EXPECT_NE(std::string::npos, menu.find("Echo   (2 older backups are not listed"));
  EXPECT_NE(std::string::npos, menu.find("Choice /C:123456789Q "));
  EXPECT_NE(std::string::npos, menu.find("If errorlevel 10 goto Quit\r\n"));

  // COMMAND.COM reads a % as the start of a variable.
  EXPECT_EQ("If exist D:\\100%%\\X", backup::BatchPercents("If exist D:\\100%\\X"));
  EXPECT_NE(std::string::npos,
            backup::BuildRestoreMenu("D:\\100%", "C:\\WINDOWS\\Command", {{"20000803", true}})
                .find("\r\nD:\\100%%\\20000803\\20000803.Bat\r\n"));

  // Every backup gone: the menu goes too.
  for (int day = 1; day <= 11; ++day) {
    const std::string name = "200008" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    ASSERT_TRUE(p.fs.DeleteFile(parent + "\\" + name + "\\" + name + ".bat"));
  }
  ASSERT_EQ("", Write());
  EXPECT_FALSE(Menu());
}

TEST_F(RestoreMenuTest, AFileOfTheSameNameThatIsNotOursIsLeftAlone) {
  Backup("20000803");
  p.fs.AddFile(parent + "\\RESTORE.BAT", "@echo off\r\nrestore my things\r\n");
  EXPECT_EQ("復元メニューを書きませんでした。同じ名前の別のファイルがあります。\r\n  C:\\Backup\\RESTORE.BAT", Write());
  EXPECT_EQ("@echo off\r\nrestore my things\r\n", Menu().value_or(""));
  // Our own is written over.
  ASSERT_TRUE(p.fs.DeleteFile(parent + "\\RESTORE.BAT"));
  ASSERT_EQ("", Write());
  Backup("20000804");
  ASSERT_EQ("", Write());
  EXPECT_NE(std::string::npos, Menu().value_or("").find("Echo     1  2000/08/04 (Fri)%NMRS%"));
}

}  // namespace
}  // namespace nemuris
