// The restore batch as the program builds it, run for real in DOSBox with the real
// self-extracting program, each case twice: by BATRUN, with an Attrib stand-in that logs what it
// was asked, and by DOSBox's own shell (whose ATTRIB does nothing), as DOS runs a batch.
#include <gtest/gtest.h>

#include <algorithm>

#include "backup/restore_batch.h"
#include "tests/backup/dosbox/dosbox_restore.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

namespace fs = std::filesystem;
using platform::kArchive;
using platform::kHidden;
using platform::kReadOnly;
using platform::kSystem;

struct Original {
  std::string entry;  // as listed under Windows
  std::string bytes;
  uint32_t attributes;
  bool deletedSince;  // gone from the disk when the restore runs; otherwise changed
};

const Original kFiles[] = {
    {"C:\\Autoexec.bat", "@ECHO OFF\r\nSET PATH=C:\\WINDOWS\r\n", kReadOnly | kArchive, false},
    {"C:\\WINDOWS\\Win.ini", "[windows]\r\nload=\r\n", kArchive, true},
    {"C:\\WINDOWS\\System.dat", std::string("CREG\0\x01\x02 registry", 15), kReadOnly | kHidden | kSystem, false},
};

class RestoreInDosbox : public testing::DosboxTest {
 protected:
  // The batch text for the three files, built as the backup run asks for it, in the bytes the
  // run writes: the system code page and one more CR LF.
  std::string BatchBytes(const std::string& dest, const std::string& floppy, int count) {
    testing::MainWindowFixture w;
    w.bar.MaxValue(20);
    w.bar.Infomation(true);
    std::vector<std::string> entries;
    for (const auto& f : kFiles) {
      w.p.fs.AddFile(f.entry, f.bytes, f.attributes);
      entries.push_back(f.entry);
    }
    w.SetEntries(entries);
    const std::string text = backup::BuildRestoreBatch(w.window, dest, "20000803", floppy, count);
    EXPECT_FALSE(text.empty());
    return *w.p.codec.ToSystem(text + "\r\n");
  }

  // The hard disk as the restore finds it: files changed or deleted since the backup.
  void DamageHardDisk(const fs::path& hd) {
    fs::create_directories(hd / "WINDOWS");
    // Backslashes of the entries become folder separators on the host.
    for (const auto& f : kFiles) {
      std::string rel = f.entry.substr(3);
      for (char& c : rel)
        if (c == '\\') c = '/';
      if (!f.deletedSince) testing::WriteHostFile(hd / rel, "damaged");
    }
  }

  static std::string SelfExtractor() {
    std::vector<std::string> copies;
    for (const auto& f : kFiles) copies.push_back(f.bytes);
    return testing::RealSelfExtractor(copies);
  }

  void ExpectRestored(const fs::path& hd, char letter, bool shell) {
    for (const auto& f : kFiles) {
      const fs::path file = testing::FindDosFile(hd, f.entry.substr(3));
      ASSERT_FALSE(file.empty()) << f.entry << " was not restored";
      EXPECT_EQ(f.bytes, testing::ReadHostFile(file)) << f.entry;
    }
    EXPECT_TRUE(testing::FindDosFile(hd, "ComeBack").empty()) << "the temporary folder is removed";
    if (shell) {
      EXPECT_FALSE(fs::exists(hd / "ATTRIB.LOG")) << "DOSBox's shell runs its own ATTRIB";
      return;
    }
    const std::string d(1, letter);
    const std::vector<std::string> asked = {
        "-R " + d + ":\\Autoexec.bat",
        "-R -H -S " + d + ":\\WINDOWS\\System.dat",
        "+R " + d + ":\\Autoexec.bat",
        "+R +H +S " + d + ":\\WINDOWS\\System.dat",
    };
    EXPECT_EQ(asked, testing::Lines(testing::ReadHostFile(hd / "ATTRIB.LOG")));
  }
};

TEST_F(RestoreInDosbox, PlainBatchRestoresChangedAndDeletedFiles) {
 for (const bool shell : {false, true}) {
  SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
  const fs::path hd = root_ / (shell ? "c-shell" : "c");
  DamageHardDisk(hd);
  // Windows' own Attrib, in its command folder: the plain batch puts that folder on the path.
  fs::create_directories(hd / "WINDOWS/COMMAND");
  fs::copy_file(testing::DosToolsFolder() / "ATTRIB.COM", hd / "WINDOWS/COMMAND/ATTRIB.EXE");
  testing::WriteHostFile(hd / "WINDOWS/Nemuris/20000803/20000803.exe", SelfExtractor());
  testing::WriteHostFile(hd / "WINDOWS/Nemuris/20000803/20000803.bat",
                         BatchBytes("C:\\WINDOWS\\Nemuris\\20000803\\", "", 0));
  testing::DosboxRestoreRun run;
  run.hardDisk = hd;
  run.tools = root_ / "tools";
  run.batch = "C:\\WINDOWS\\Nemuris\\20000803\\20000803.bat";
  run.shell = shell;
  run.transcript = root_ / "printed.log";
  ASSERT_EQ(0, testing::RunRestoreInDosbox(run));
  ExpectRestored(hd, 'C', shell);
  EXPECT_NE(std::string::npos, testing::ReadHostFile(run.transcript).find("Restoration completed!"));
  EXPECT_FALSE(testing::FindDosFile(hd, "WINDOWS\\Nemuris\\20000803\\20000803.exe").empty())
      << "the backup itself stays";
 }
}

TEST_F(RestoreInDosbox, FloppyBatchesRestoreOnTheDriveTheBootGives) {
  struct Case {
    const char* what;
    int driveCount;
    char hardDisk;  // the hard disk's letter after a floppy boot
    std::string dest;
    char backupDrive;  // the drive the backup lies on, under its letter after the floppy boot
  } cases[] = {
      // Windows on C: and the floppy drives from A: (a PC-9800 lettered like a PC/AT): the boot
      // gives the floppy drives A: (and B:), and the drives from C: follow them.
      {"PC/AT compatible", 0, 'C', "C:\\WINDOWS\\Nemuris\\20000803\\", 'C'},
      {"PC-9800 with one floppy drive", 1, 'B', "D:\\Nemuris\\20000803\\", 'C'},
      {"PC-9800 with two floppy drives", 2, 'C', "D:\\Nemuris\\20000803\\", 'D'},
  };
  for (const bool shell : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
    const std::string by = shell ? "-shell" : "";
    const fs::path hd = root_ / (std::string(c.what) + "-hd" + by);
    const fs::path floppy = root_ / (std::string(c.what) + "-fd" + by);
    const fs::path backupDisk = root_ / (std::string(c.what) + "-backup" + by);
    DamageHardDisk(hd);
    fs::create_directories(backupDisk);
    const bool backupOnHardDisk = c.dest[0] == 'C';
    const fs::path backupRoot = backupOnHardDisk ? hd : backupDisk;
    std::string rel = c.dest.substr(3);
    for (char& ch : rel)
      if (ch == '\\') ch = '/';
    testing::WriteHostFile(backupRoot / rel / "20000803.exe", SelfExtractor());
    // The floppy carries Autoexec.bat and Attrib.exe; the batch's Path line finds it there.
    testing::WriteHostFile(floppy / "AUTOEXEC.BAT", BatchBytes(c.dest, "a:", c.driveCount));
    fs::copy_file(testing::DosToolsFolder() / "ATTRIB.COM", floppy / "ATTRIB.EXE");
    testing::DosboxRestoreRun run;
    run.hardDisk = hd;
    run.hardDiskLetter = c.hardDisk;
    run.floppy = floppy;
    if (!backupOnHardDisk) run.moreDrives[c.backupDrive] = backupDisk;
    run.tools = root_ / "tools";
    run.batch = "A:\\AUTOEXEC.BAT";
    run.shell = shell;
    run.transcript = root_ / "printed.log";
    ASSERT_EQ(0, testing::RunRestoreInDosbox(run));
    ExpectRestored(hd, c.hardDisk, shell);
    EXPECT_NE(std::string::npos, testing::ReadHostFile(run.transcript).find("Restoration completed!"));
  }
}

// BATRUN models COMMAND.COM; here its reading of % is held to DOSBox's own shell's: the same
// lines, in lines BATRUN runs itself (If exist, a program) and in lines it hands to the shell
// (Md), leave the same folders on the same drive.
TEST_F(RestoreInDosbox, BatrunReadsPercentSignsAsDosboxsOwnShell) {
  const std::string batch =
      "Md C:\\A%%B\r\n"                          // one %
      "Md C:\\C%\\D%E\r\n"                     // %\D% is a variable: C:\CE
      "Md C:\\F%\r\n"                            // a lone % at the end is dropped
      "Md C:\\H%1\r\n"                           // no arguments
      "If exist C:\\A%%B\\NUL Md C:\\SEEN1\r\n"  // If exist reads the folder A%B
      "If exist C:\\A%B\\NUL Md C:\\SEEN2\r\n"   // %B\NUL Md C:\\SEEN2 has no closing %
      "C:\\SFX%%.COM\r\n"                        // a program named with one %
      "Md C:\\LAST\r\n";
  std::map<std::string, std::vector<std::string>> made;
  for (const bool shell : {false, true}) {
    const fs::path hd = root_ / (shell ? "shell" : "batrun");
    testing::WriteHostFile(hd / "R.BAT", batch);
    testing::WriteHostFile(hd / "SFX%.COM", testing::RealSelfExtractor({"x"}));
    testing::DosboxRestoreRun run;
    run.hardDisk = hd;
    run.tools = root_ / "tools";
    run.batch = "C:\\R.BAT";
    run.shell = shell;
    ASSERT_EQ(0, testing::RunRestoreInDosbox(run));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(hd)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    made[shell ? "DOSBox's shell" : "BATRUN"] = names;
  }
  EXPECT_EQ(made["DOSBox's shell"], made["BATRUN"]);
  const std::vector<std::string> expected = {"0.AST", "A%B", "CE", "F", "H", "LAST", "R.BAT",
                                             "SEEN1", "SFX%.COM"};
  EXPECT_EQ(expected, made["BATRUN"]);
}

// DOSBox ends with 0 whether or not the batch ran through (on a quit request, or when SDL cannot
// start, too), so the harness passes a run only when BATRUN's end mark closes the transcript. A
// drive DOSBox refused to mount is only a line on its screen; the batch runs on without it.
TEST_F(RestoreInDosbox, HarnessPassesOnlyABatchThatRanToItsLastLine) {
  std::string tooLong;
  while (tooLong.size() <= 0xB000) tooLong += "Echo a line that only fills the batch\r\n";
  const std::string noFileSystem(1440 * 1024, '\0');  // a floppy's size, but no FAT on it
  const struct {
    const char* what;
    std::string middle;
    std::string imageOfD;  // mounted as D: when not empty
    int status;
    bool batchRuns;
  } cases[] = {
      {"a batch that runs through, each Pause answered", "Pause\r\nEcho between\r\nPause\r\n", "", 0, true},
      {"a batch too long for BATRUN to hold", tooLong, "", 125, false},
      {"a batch that runs through without the drive DOSBox did not mount", "", noFileSystem, 125, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path hd = root_ / "hd";
    fs::remove_all(hd);
    testing::WriteHostFile(hd / "RUN.BAT", "Md FIRST\r\n" + c.middle + "Md LAST\r\n");
    testing::DosboxRestoreRun run;
    run.hardDisk = hd;
    run.tools = root_ / "tools";
    run.batch = "C:\\RUN.BAT";
    run.transcript = root_ / "transcript.txt";
    fs::remove(run.transcript);
    if (!c.imageOfD.empty()) {
      run.images['D'] = root_ / "d.img";
      testing::WriteHostFile(run.images['D'], c.imageOfD);
    }
    ASSERT_EQ(c.status, testing::RunRestoreInDosbox(run));
    if (c.status == 0) {
      EXPECT_TRUE(fs::is_directory(hd / "LAST"));
      const std::string pause = "Press any key to continue.";
      EXPECT_EQ((std::vector<std::string>{"> Md FIRST", "> Pause", pause, "> Echo between", "between", "> Pause", pause,
                                          "> Md LAST", "BATRUN: end of batch"}),
                testing::Lines(testing::ReadHostFile(run.transcript)));
    } else if (c.batchRuns) {
      EXPECT_TRUE(fs::is_directory(hd / "LAST")) << "the batch ran to its end, and still the run fails";
    } else {
      EXPECT_FALSE(fs::exists(hd / "FIRST")) << "nothing of a batch BATRUN cannot hold runs";
    }
  }
}

}  // namespace
}  // namespace nemuris
