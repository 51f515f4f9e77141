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

// With two floppy drives the setting may name the second: the boot still counts from the first.
TEST(RestoreMachineOf, FindsTheFirstOfTwoFloppyDrives) {
  const platform::DriveType fd = platform::kDriveRemovable, hd = platform::kDriveFixed;
  struct Case {
    std::string what;
    std::vector<platform::DriveType> drives;  // from A:
    std::string setting;
    int count;
    std::string first;
  } cases[] = {
      {"floppy drives A: B:, the setting on the second", {fd, fd, hd}, "b:", 2, "a:"},
      {"floppy drives A: B:, the setting on the first", {fd, fd, hd}, "a:", 2, "a:"},
      {"hard disk A:, floppy drives B: C:, the setting on the first", {hd, fd, fd, hd}, "b:", 2, "b:"},
      {"hard disk A:, floppy drives B: C:, the setting on the second", {hd, fd, fd, hd}, "c:", 2, "b:"},
      {"hard disks A: B:, floppy drives C: D: and nothing after", {hd, hd, fd, fd}, "d:", 2, "c:"},
      // A removable drive before the two floppy drives: the drive after the setting is the
      // second floppy drive, so the setting is on the first.
      {"removable A:, floppy drives B: C:, the setting on the first", {fd, fd, fd, hd}, "b:", 2, "b:"},
      {"removable A:, floppy drives B: C:, the setting on the second", {fd, fd, fd, hd}, "c:", 2, "b:"},
      {"one floppy drive keeps its setting", {fd, fd, hd}, "b:", 1, "b:"},
      {"a PC/AT compatible keeps its setting", {fd, fd, hd}, "a:", 0, "a:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryPlatform p;
    for (size_t i = 0; i < c.drives.size(); ++i) p.fs.AddDrive(static_cast<char>('A' + i), {c.drives[i]});
    const RestoreMachine machine = RestoreMachineOf(p.system, c.setting, c.count);
    EXPECT_EQ(c.first, machine.floppyDrive);
    EXPECT_EQ(c.count, machine.floppyDriveCount);
  }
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

// A folder part of 64 bytes (the folder "\L1234567" seven times and "\ABCDEFG" gives 64 bytes)
// and a whole path of 79 are the most DOS takes; one byte more is refused. A double-byte
// character counts two.
TEST(MeasureDosPath, AtDosLimitsAndOnePast) {
  testing::IconvCodec codec;
  std::string deep = "C:";
  for (int i = 1; i <= 7; ++i) deep += "\\L" + std::to_string(i) + "234567";
  std::string eightDeep = "C:";  // eight levels of 8.3 folders, every name DOS can read
  for (int i = 1; i <= 8; ++i) eightDeep += "\\DEEP" + std::to_string(i) + "234";
  const std::string jis = std::string("C:\\") + "表表表表\\" + "表表表表\\";
  struct Case {
    std::string path;
    bool isFolder;
    size_t folderPart, whole;
    bool fits;
  } cases[] = {
      {"C:\\Autoexec.bat", false, 1, 15, true},
      {"C:\\", true, 1, 3, true},
      {"C:\\WINDOWS\\Nemuris\\20000803\\", true, 25, 27, true},
      {eightDeep + "\\DEEPFILE.TXT", false, 72, 87, false},
      {deep + "\\ABCDEFGH.TXT", false, 63, 78, true},
      {deep + "\\A\\ABCDEFGH.TXT", false, 65, 80, false},
      {deep.substr(0, deep.size() - 1) + "\\AB\\ABCDEFGH.TXT", false, 65, 80, false},
      {deep.substr(0, deep.size() - 1) + "\\A\\ABCDEFGH.TXT", false, 64, 79, true},
      {deep.substr(0, deep.size() - 1) + "\\A\\ABCDEFGHI.TXT", false, 64, 80, false},
      {deep.substr(0, deep.size() - 1) + "\\A\\", true, 64, 66, true},
      {deep + "\\AB\\", true, 66, 68, false},
      {jis + "x.txt", false, 18, 26, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto size = MeasureDosPath(codec, c.path, c.isFolder);
    ASSERT_TRUE(size);
    EXPECT_EQ(c.folderPart, size->folderPart);
    EXPECT_EQ(c.whole, size->whole);
    EXPECT_EQ(c.fits, size->Fits());
  }
  EXPECT_FALSE(MeasureDosPath(codec, "C:WINDOWS", true));
  EXPECT_FALSE(MeasureDosPath(codec, "C:\\\u00fc\\x", false)) << "not in the system code page";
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
