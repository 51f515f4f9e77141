// Drive letters after a restore floppy's boot, and the names DOS can open.
#include "backup/dos_paths.h"

#include <gtest/gtest.h>

#include "tests/support/memory_platform.h"

namespace nemuris::backup {
namespace {

TEST(LetterAtRestore, MovesOnlyOnAPcNineEightHundredFloppy) {
  struct Case {
    char letter;
    std::string floppy;
    int count;
    DriveAtRestore how;
    char then;
  } cases[] = {
      // Plain batch and PC/AT floppy: nothing moves.
      {'C', "", 0, DriveAtRestore::kSame, 'C'},
      {'d', "", 0, DriveAtRestore::kSame, 'd'},
      {'A', "a:", 0, DriveAtRestore::kSame, 'A'},
      {'C', "c:", 3, DriveAtRestore::kSame, 'C'},  // no PC-9800 floppy has three drives
      // Hard disks first (A:, B:), the floppy drive(s) from C:.
      {'A', "c:", 1, DriveAtRestore::kMoved, 'B'},
      {'b', "c:", 1, DriveAtRestore::kMoved, 'C'},
      {'C', "c:", 1, DriveAtRestore::kOnFloppy, 'C'},
      {'D', "c:", 1, DriveAtRestore::kSame, 'D'},
      {'A', "c:", 2, DriveAtRestore::kMoved, 'C'},
      {'B', "C:", 2, DriveAtRestore::kMoved, 'D'},
      {'D', "c:", 2, DriveAtRestore::kOnFloppy, 'D'},
      {'e', "c:", 2, DriveAtRestore::kSame, 'e'},
      // Floppy drives on A: and B:, hard disks from C:.
      {'C', "a:", 1, DriveAtRestore::kMoved, 'B'},
      {'D', "a:", 1, DriveAtRestore::kMoved, 'C'},
      {'C', "a:", 2, DriveAtRestore::kSame, 'C'},
      {'B', "a:", 1, DriveAtRestore::kOnFloppy, 'B'},
      {'A', "a:", 2, DriveAtRestore::kOnFloppy, 'A'},
      // No letter after Z:.
      {'Y', "z:", 2, DriveAtRestore::kPastZ, 'Y'},
      {'X', "z:", 2, DriveAtRestore::kMoved, 'Z'},
      {'Y', "z:", 1, DriveAtRestore::kMoved, 'Z'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " " + c.floppy + " " + std::to_string(c.count));
    char then = 0;
    EXPECT_EQ(c.how, LetterAtRestore(c.letter, {c.floppy, c.count}, &then));
    EXPECT_EQ(c.then, then);
  }
  EXPECT_EQ("B:\\WINDOWS\\Win.ini", PathAtRestore("A:\\WINDOWS\\Win.ini", {"c:", 1}));
  EXPECT_EQ(std::nullopt, PathAtRestore("C:\\x.txt", {"c:", 1}));
}

TEST(IsDosName, EightThreeInCodePageBytes) {
  testing::IconvCodec codec;
  struct Case {
    std::string name;
    bool dos;
  } cases[] = {
      {"Win.ini", true},        {"AUTOEXEC.BAT", true},  {"20000803", true},      {"x", true},
      {"a.b", true},            {"年賀状.xls", true},    {"ｱｲｳｴｵｶｷｸ.TXT", true},  {"表.txt", true},
      {"$&'(){}~.!@#", true},   {"~1_-%^`.$", true},
      {"12345678.123", true},   {"123456789", false},   {"1234.1234", false},    {"年賀状リスト.xls", false},
      {"My Backup", false},     {"a b.txt", false},     {"a.b.c", false},        {".profile", false},
      {"name.", false},         {"", false},            {".", false},            {"..", false},
      {"a+b", false},           {"a,b", false},         {"a;b", false},          {"a=b", false},
      {"a[b]", false},          {"a\"b", false},        {"a?b", false},          {"a*b", false},
      {"ü.txt", false},
      // 毫 is 9F 7C: the last lead byte of the first range, before a trail byte that alone is '|'.
      {"毫.txt", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.dos, IsDosName(codec, c.name)) << c.name;
  EXPECT_TRUE(IsDosPath(codec, "C:\\WINDOWS\\Win.ini"));
  EXPECT_TRUE(IsDosPath(codec, "C:\\WINDOWS\\Nemuris\\20000803\\"));
  EXPECT_TRUE(IsDosPath(codec, "C:\\"));
  EXPECT_FALSE(IsDosPath(codec, "C:\\My Documents\\a.txt"));
  EXPECT_FALSE(IsDosPath(codec, "C:\\WINDOWS\\\\Win.ini"));
  EXPECT_FALSE(IsDosPath(codec, "C:WINDOWS"));
}

TEST(DosSpelling, AliasWhereItExistsAndDosNamesBelowIt) {
  testing::Faults faults;
  testing::MemoryFileSystem fs(faults);
  testing::IconvCodec codec;
  fs.AddDrive('D');
  fs.AddFolder("D:\\Backups\\December2026");
  fs.SetAlias("D:\\Backups\\December2026", "DECEMB~1");
  fs.AddFolder("D:\\Long Folder");  // no alias, as on a disk that keeps none
  struct Case {
    std::string path;
    std::optional<std::string> spelled;
  } cases[] = {
      {"D:\\Backups\\December2026\\", "D:\\Backups\\DECEMB~1\\"},
      {"D:\\Backups\\December2026\\20000803\\", "D:\\Backups\\DECEMB~1\\20000803\\"},  // not made yet
      {"D:\\Backups\\December2026\\Not Yet\\", std::nullopt},
      {"D:\\Long Folder\\x\\", std::nullopt},
      {"D:\\Nothing\\Here\\", "D:\\Nothing\\Here\\"},
      {"D:\\Nothing Yet\\", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.spelled, DosSpelling(fs, codec, c.path)) << c.path;
}

}  // namespace
}  // namespace nemuris::backup
