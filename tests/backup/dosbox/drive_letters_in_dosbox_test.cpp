// Restore batches that name more than one drive, run for real in DOSBox with the drives mounted
// at the letters the restore sees: a plain restore of a list on two drives, and PC-9800 restore
// floppies (one and two floppy drives) with the backup on the system drive. The self-extracting
// program is the real one; each case runs by BATRUN with the Attrib stand-in of tests/backup/dos,
// and by DOSBox's own shell; DOSBox runs without a display.
#include <gtest/gtest.h>

#include "backup/restore_batch.h"
#include "tests/backup/dosbox/dosbox_restore.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

namespace fs = std::filesystem;
using platform::kArchive;
using platform::kHidden;
using platform::kReadOnly;

struct Listed {
  std::string entry;  // as listed under Windows
  std::string bytes;
  uint32_t attributes;
};

class DriveLettersInDosbox : public testing::DosboxTest {
 protected:
  // The batch as the backup run writes it: the system code page and one more CR LF.
  // `removable`: the letters Windows sees as removable drives (floppy drives, MO drives).
  std::string BatchBytes(const std::vector<Listed>& files, const std::string& sysDrive, const std::string& dest,
                         const std::string& floppy, int count, const std::string& removable = "") {
    testing::MainWindowFixture w;
    w.bar.MaxValue(20);
    w.bar.Infomation(true);
    w.state.SysDrive = sysDrive;
    w.state.WinFolder = sysDrive + "\\WINDOWS";
    std::vector<std::string> entries;
    for (const auto& f : files) {
      w.p.fs.AddDrive(f.entry[0]);
      w.p.fs.AddFile(f.entry, f.bytes, f.attributes);
      entries.push_back(f.entry);
    }
    for (char l : removable) w.p.fs.AddDrive(l, {platform::kDriveRemovable, 1457664, 0});
    w.SetEntries(entries);
    const std::string text = backup::BuildRestoreBatch(w.window, dest, "20000803", floppy, count);
    EXPECT_FALSE(text.empty());
    batchText_ = text;
    return *w.p.codec.ToSystem(text + "\r\n");
  }

  static std::string SelfExtractor(const std::vector<Listed>& files) {
    std::vector<std::string> copies;
    for (const auto& f : files) copies.push_back(f.bytes);
    return testing::RealSelfExtractor(copies);
  }

  std::string batchText_;
};

// The fault this guards against: every entry went to the system drive, so D:'s file stayed
// damaged and an unrelated C: file of the same tail was overwritten.
TEST_F(DriveLettersInDosbox, PlainRestoreOfATwoDriveListPutsEachFileBackOnItsOwnDrive) {
  const std::vector<Listed> files = {
      {"C:\\WINDOWS\\Win.ini", "[windows]\r\nload=\r\n", kReadOnly | kArchive},
      {"D:\\dsrc\\x.txt", "the D: original\r\n", kHidden | kArchive},
  };
 for (const bool shell : {false, true}) {
  SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
  const fs::path c = root_ / (shell ? "c-shell" : "c"), d = root_ / (shell ? "d-shell" : "d");
  testing::WriteHostFile(c / "WINDOWS/WIN.INI", "damaged");
  testing::WriteHostFile(d / "DSRC/X.TXT", "damaged");
  testing::WriteHostFile(c / "DSRC/X.TXT", "decoy on C:, not in the list");
  fs::create_directories(c / "WINDOWS/COMMAND");
  fs::copy_file(testing::DosToolsFolder() / "ATTRIB.COM", c / "WINDOWS/COMMAND/ATTRIB.EXE");
  testing::WriteHostFile(d / "NEMURIS/20000803/20000803.EXE", SelfExtractor(files));
  testing::WriteHostFile(d / "NEMURIS/20000803/20000803.BAT", BatchBytes(files, "C:", "D:\\Nemuris\\20000803\\", "", 0));

  testing::DosboxRestoreRun run;
  run.hardDisk = c;
  run.moreDrives['D'] = d;
  run.tools = root_ / "tools";
  run.startDrive = 'D';
  run.batch = "D:\\NEMURIS\\20000803\\20000803.BAT";
  run.shell = shell;
  run.transcript = root_ / "printed.log";
  ASSERT_EQ(0, testing::RunRestoreInDosbox(run)) << batchText_;
  EXPECT_NE(std::string::npos, testing::ReadHostFile(run.transcript).find("Restoration completed!"));

  EXPECT_EQ(files[0].bytes, testing::ReadHostFile(testing::FindDosFile(c, "WINDOWS\\Win.ini")));
  EXPECT_EQ(files[1].bytes, testing::ReadHostFile(testing::FindDosFile(d, "dsrc\\x.txt")));
  EXPECT_EQ("decoy on C:, not in the list", testing::ReadHostFile(testing::FindDosFile(c, "dsrc\\x.txt")));
  EXPECT_TRUE(testing::FindDosFile(c, "ComeBack").empty()) << "the batch ran to its end";
  if (shell) continue;  // DOSBox's shell runs its own ATTRIB, which does nothing
  const std::vector<std::string> asked = {"-R C:\\WINDOWS\\Win.ini", "-H D:\\dsrc\\x.txt", "+R C:\\WINDOWS\\Win.ini",
                                          "+H D:\\dsrc\\x.txt"};
  EXPECT_EQ(asked, testing::Lines(testing::ReadHostFile(c / "ATTRIB.LOG")));
 }
}

// Windows on A:, a second partition on B:, the floppy drive(s) from C:. Booted from the restore
// floppy, the floppy drives take A: (and B:) and the hard disks follow: the backup in the
// default place on the system drive must be found there, and every file go back to its drive.
// B: may be a removable drive that is no floppy drive (an MO): the drive after the setting is
// then the second floppy drive, and the setting names the first.
TEST_F(DriveLettersInDosbox, PcNineEightHundredFloppiesFindTheBackupOnTheSystemDrive) {
  const std::vector<Listed> files = {
      {"A:\\Autoexec.bat", "@ECHO OFF\r\n", kReadOnly | kArchive},
      {"A:\\WINDOWS\\System.ini", "[boot]\r\n", kArchive},
      {"B:\\DATA\\Notes.txt", "on the second partition\r\n", kHidden | kArchive},
  };
  struct Case {
    const char* what;
    int driveCount;
    char system, second;  // the two partitions' letters after the boot
    std::string removable;
  } cases[] = {
      {"one floppy drive", 1, 'B', 'C', ""},
      {"two floppy drives", 2, 'C', 'D', ""},
      {"an MO drive before two floppy drives", 2, 'C', 'D', "BCD"},
  };
  for (const bool shell : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
    const std::string by = shell ? "-shell" : "";
    const fs::path sys = root_ / (std::string(c.what) + "-a" + by), second = root_ / (std::string(c.what) + "-b" + by);
    const fs::path floppy = root_ / (std::string(c.what) + "-fd" + by);
    testing::WriteHostFile(sys / "AUTOEXEC.BAT", "damaged");
    fs::create_directories(sys / "WINDOWS");  // System.ini was deleted since the backup
    testing::WriteHostFile(second / "DATA/NOTES.TXT", "damaged");
    testing::WriteHostFile(sys / "WINDOWS/NEMURIS/20000803/20000803.EXE", SelfExtractor(files));
    testing::WriteHostFile(floppy / "AUTOEXEC.BAT",
                           BatchBytes(files, "A:", "A:\\WINDOWS\\Nemuris\\20000803\\", "c:", c.driveCount, c.removable));
    fs::copy_file(testing::DosToolsFolder() / "ATTRIB.COM", floppy / "ATTRIB.EXE");

    // The floppy is the boot drive A:; the batch starts there, as Autoexec.bat does.
    testing::DosboxRestoreRun run;
    run.floppy = floppy;
    run.hardDisk = sys;
    run.hardDiskLetter = c.system;
    run.moreDrives[c.second] = second;
    run.tools = root_ / "tools";
    run.startDrive = 'A';
    run.batch = "A:\\AUTOEXEC.BAT";
    run.shell = shell;
    run.transcript = root_ / "printed.log";
    ASSERT_EQ(0, testing::RunRestoreInDosbox(run)) << batchText_;
    EXPECT_NE(std::string::npos, testing::ReadHostFile(run.transcript).find("Restoration completed!"));

    EXPECT_EQ(files[0].bytes, testing::ReadHostFile(testing::FindDosFile(sys, "Autoexec.bat")));
    EXPECT_EQ(files[1].bytes, testing::ReadHostFile(testing::FindDosFile(sys, "WINDOWS\\System.ini")));
    EXPECT_EQ(files[2].bytes, testing::ReadHostFile(testing::FindDosFile(second, "DATA\\Notes.txt")));
    EXPECT_TRUE(testing::FindDosFile(sys, "ComeBack").empty()) << "the batch ran to its end";
    EXPECT_FALSE(testing::FindDosFile(sys, "WINDOWS\\Nemuris\\20000803\\20000803.exe").empty())
        << "the backup itself stays";
    if (shell) continue;  // DOSBox's shell runs its own ATTRIB, which does nothing
    const std::string s(1, c.system), t(1, c.second);
    const std::vector<std::string> asked = {"-R " + s + ":\\Autoexec.bat", "-H " + t + ":\\DATA\\Notes.txt",
                                            "+R " + s + ":\\Autoexec.bat", "+H " + t + ":\\DATA\\Notes.txt"};
    EXPECT_EQ(asked, testing::Lines(testing::ReadHostFile(sys / "ATTRIB.LOG")));
  }
}

}  // namespace
}  // namespace nemuris
