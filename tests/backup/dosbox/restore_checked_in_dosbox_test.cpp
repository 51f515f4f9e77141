// The restore batch as the program builds it, run by DOSBox's own shell (COMMAND.COM /C with its
// input and output redirected) with the real self-extracting program: it says "Restoration
// completed!" only when the program's check found every target exact, names what did not come
// back and keeps its temporary folder for another try, names a missing drive before it copies
// anything, and writes each % of a name so that COMMAND.COM reads the name and not a variable.
//
// What DOSBox's shell cannot show: it asks neither at "Del *.*" nor before Copy writes over a
// file (MS-DOS asks both), and its ATTRIB does nothing. What proves those lines here: "Del *.*"
// runs in the temporary folder only once the check passed, and the folder is gone afterwards
// (Rd would fail on a folder with files left); the Copy lines are proven by the check itself,
// which compares every target with its copy whatever Copy printed or asked; the Attrib lines
// are proven by the BATRUN runs (tests/backup/dosbox/restore_in_dosbox_test.cpp), whose Attrib
// stand-in logs each call.
#include <gtest/gtest.h>

#include "backup/restore_batch.h"
#include "tests/backup/dosbox/dosbox_restore.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

namespace fs = std::filesystem;
using platform::kArchive;
using platform::kReadOnly;

struct File {
  std::string entry;  // as listed under Windows
  std::string bytes;  // at backup time
  uint32_t attributes;
};

class RestoreCheckedInDosbox : public testing::DosboxTest {
 protected:
  // The plain batch for these files, in the bytes the backup run writes.
  static std::string BatchBytes(const std::vector<File>& files) {
    testing::MainWindowFixture w;
    w.bar.MaxValue(20);
    w.bar.Infomation(true);
    std::vector<std::string> entries;
    for (const auto& f : files) {
      w.p.fs.AddDrive(f.entry[0]);
      w.p.fs.AddFile(f.entry, f.bytes, f.attributes);
      entries.push_back(f.entry);
    }
    w.SetEntries(entries);
    const std::string text = backup::BuildRestoreBatch(w.window, "C:\\WINDOWS\\Nemuris\\20000803\\", "20000803", "", 0);
    EXPECT_FALSE(text.empty());
    return *w.p.codec.ToSystem(text + "\r\n");
  }

  // C: with the backup and its batch where the backup run leaves them, Windows' Attrib in its
  // command folder; the files as the restore finds them are the caller's.
  static void PutBackup(const fs::path& c, const std::vector<File>& files, const std::string& program) {
    fs::create_directories(c / "WINDOWS/COMMAND");
    fs::copy_file(testing::DosToolsFolder() / "ATTRIB.COM", c / "WINDOWS/COMMAND/ATTRIB.EXE",
                  fs::copy_options::overwrite_existing);
    testing::WriteHostFile(c / "WINDOWS/Nemuris/20000803/20000803.exe", program);
    testing::WriteHostFile(c / "WINDOWS/Nemuris/20000803/20000803.bat", BatchBytes(files));
  }

  static std::string Program(const std::vector<File>& files) {
    std::vector<std::string> copies;
    for (const auto& f : files) copies.push_back(f.bytes);
    return testing::RealSelfExtractor(copies);
  }

  // Runs the batch by DOSBox's own shell; what it printed.
  std::string RunByTheShell(const fs::path& c, std::map<char, fs::path> more = {}, char small = 0,
                            size_t smallBytes = 0) {
    testing::DosboxRestoreRun run;
    run.hardDisk = c;
    run.moreDrives = std::move(more);
    run.smallDrive = small;
    run.smallDriveBytes = smallBytes;
    run.tools = root_ / "tools";
    run.batch = "C:\\WINDOWS\\Nemuris\\20000803\\20000803.bat";
    run.transcript = root_ / "shell.log";
    run.shell = true;
    fs::remove(run.transcript);
    EXPECT_EQ(0, testing::RunRestoreInDosbox(run));
    return testing::ReadHostFile(run.transcript);
  }

  static bool Has(const std::string& printed, const std::string& what) { return printed.find(what) != std::string::npos; }
};

// A % in a name: COMMAND.COM reads "%\50%" of C:\100%\50%OFF.TXT as a variable. The line as it
// stood (one %) is run first, to show that this shell makes the fault: it writes over the
// user's C:\100OFF.TXT, which was never backed up. The batch's own lines double every %.
TEST_F(RestoreCheckedInDosbox, PercentSignsInNamesReachTheirOwnFileAndNoOther) {
  const std::vector<File> files = {{"C:\\100%\\50%OFF.TXT", "the backed-up offer\r\n", kArchive},
                                   {"C:\\WINDOWS\\Win.ini", "[windows]\r\n", kArchive}};
  const fs::path c = root_ / "c";
  const std::string users = "the user's own file, never backed up\r\n";

  // The fault, as the single % makes it.
  testing::WriteHostFile(c / "100%/50%OFF.TXT", "changed");
  testing::WriteHostFile(c / "100OFF.TXT", users);
  testing::WriteHostFile(c / "OLD.BAT", "Copy C:\\WINDOWS\\Win.ini C:\\100%\\50%OFF.TXT\r\n");
  testing::WriteHostFile(c / "WINDOWS/Win.ini", "[windows]\r\n");
  {
    testing::DosboxRestoreRun run;
    run.hardDisk = c;
    run.tools = root_ / "tools";
    run.batch = "C:\\OLD.BAT";
    run.transcript = root_ / "old.log";
    run.shell = true;
    ASSERT_EQ(0, testing::RunRestoreInDosbox(run));
  }
  ASSERT_EQ("[windows]\r\n", testing::ReadHostFile(c / "100OFF.TXT")) << "the shell reads %\\50% as a variable";
  ASSERT_EQ("changed", testing::ReadHostFile(c / "100%/50%OFF.TXT"));

  // The restore.
  testing::WriteHostFile(c / "100OFF.TXT", users);
  testing::WriteHostFile(c / "WINDOWS/Win.ini", "damaged");
  PutBackup(c, files, Program(files));
  const std::string printed = RunByTheShell(c);
  EXPECT_EQ(files[0].bytes, testing::ReadHostFile(c / "100%/50%OFF.TXT")) << printed;
  EXPECT_EQ(files[1].bytes, testing::ReadHostFile(testing::FindDosFile(c, "WINDOWS\\Win.ini")));
  EXPECT_EQ(users, testing::ReadHostFile(c / "100OFF.TXT")) << "no other file is written";
  EXPECT_TRUE(Has(printed, "Restoration completed!")) << printed;
  EXPECT_TRUE(testing::FindDosFile(c, "ComeBack").empty()) << "Del *.* and Rd ran once the check passed";
}

// Each way a copy can fail that COMMAND.COM's Copy does not report (it sets no exit code): the
// batch names the files that did not come back, says the restore is incomplete and keeps its
// temporary folder with the backup's copies; a drive that is not there stops it before any copy.
TEST_F(RestoreCheckedInDosbox, OnlyAnExactRestoreIsCalledCompleted) {
  const struct {
    const char* what;
    bool dThere;
    size_t dBytes;         // 0: a drive of any size
    size_t bigBytes;       // the file on D: (the stand-in of another archiver holds 64 KiB at most)
    bool foreignProgram;   // a self-extracting program that knows no check (another archiver's)
    bool completed;
    std::vector<std::string> printed;  // besides the verdict
  } cases[] = {
      {"every file comes back", true, 0, 1000000, false, true, {}},
      {"D: too small for the big file", true, 600000, 1000000, false, false,
       {"Not restored: D:\\DATA\\BIG.DAT", "Restoration is incomplete: the files named above did not come back.",
        "The backup's copies stay in C:\\ComeBack"}},
      {"D: not there", false, 0, 1000000, false, false,
       {"Drive D: is not there", "Restoration stopped: no file was copied."}},
      {"a program that cannot check the restore", true, 0, 60000, true, false,
       {"Restoration is incomplete: the restored files could not be checked."}},
  };
  int number = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string big(k.bigBytes, 'B');
    const std::vector<File> twoDrives = {{"C:\\WINDOWS\\Win.ini", "[windows]\r\n", kArchive},
                                         {"D:\\DATA\\BIG.DAT", big, kArchive},
                                         {"C:\\Autoexec.bat", "@ECHO OFF\r\n", kReadOnly | kArchive}};
    const std::string folder = "case" + std::to_string(++number);
    const fs::path c = root_ / (folder + "c"), d = root_ / (folder + "d");
    testing::WriteHostFile(c / "WINDOWS/Win.ini", "damaged");
    testing::WriteHostFile(c / "AUTOEXEC.BAT", "damaged");
    fs::create_directories(d / "DATA");
    testing::WriteHostFile(d / "DATA/BIG.DAT", "damaged");
    std::vector<std::string> copies;
    for (const auto& f : twoDrives) copies.push_back(f.bytes);
    PutBackup(c, twoDrives, k.foreignProgram ? testing::StagedSelfExtractor(copies) : Program(twoDrives));
    std::map<char, fs::path> more;
    if (k.dThere) more['D'] = d;
    const std::string printed = RunByTheShell(c, more, k.dBytes ? 'D' : 0, k.dBytes);
    EXPECT_EQ(k.completed, Has(printed, "Restoration completed!")) << printed;
    for (const auto& line : k.printed) EXPECT_TRUE(Has(printed, line)) << line << " in\n" << printed;
    const bool copied = k.dThere;
    EXPECT_EQ(copied ? "[windows]\r\n" : "damaged", testing::ReadHostFile(c / "WINDOWS/Win.ini"));
    EXPECT_EQ(copied ? "@ECHO OFF\r\n" : "damaged", testing::ReadHostFile(c / "AUTOEXEC.BAT"));
    if (k.completed) {
      EXPECT_EQ(big, testing::ReadHostFile(d / "DATA/BIG.DAT"));
      EXPECT_TRUE(testing::FindDosFile(c, "ComeBack").empty());
    } else {
      EXPECT_FALSE(testing::FindDosFile(c, "ComeBack").empty()) << "kept for another try";
      EXPECT_FALSE(Has(printed, "Not restored: C:\\")) << "what came back is not named";
    }
    if (k.dBytes) {
      EXPECT_GT(big.size(), testing::ReadHostFile(d / "DATA/BIG.DAT").size()) << "the drive was too small";
    }
  }
}

// The program's check reads the batch's own list; a batch whose list lacks a line (cut, or
// edited by hand) stops before any copy and before any attribute is changed.
TEST_F(RestoreCheckedInDosbox, ABatchWhoseListIsNotWholeStopsBeforeAnyCopy) {
  const std::vector<File> files = {{"C:\\WINDOWS\\Win.ini", "[windows]\r\n", kArchive},
                                   {"C:\\Autoexec.bat", "@ECHO OFF\r\n", kReadOnly | kArchive}};
  const fs::path c = root_ / "c";
  testing::WriteHostFile(c / "WINDOWS/Win.ini", "damaged");
  testing::WriteHostFile(c / "AUTOEXEC.BAT", "damaged");
  PutBackup(c, files, Program(files));
  const fs::path bat = c / "WINDOWS/Nemuris/20000803/20000803.bat";
  std::string batch = testing::ReadHostFile(bat);
  const size_t at = batch.find(":Target 1 ");
  ASSERT_NE(std::string::npos, at);
  batch.erase(at, batch.find("\r\n", at) + 2 - at);
  testing::WriteHostFile(bat, batch);
  const std::string printed = RunByTheShell(c);
  EXPECT_TRUE(Has(printed, "the list of restored files is not whole")) << printed;
  EXPECT_TRUE(Has(printed, "Restoration stopped: no file was copied.")) << printed;
  EXPECT_FALSE(Has(printed, "Restoration completed!"));
  EXPECT_EQ("damaged", testing::ReadHostFile(c / "WINDOWS/Win.ini"));
  EXPECT_EQ("damaged", testing::ReadHostFile(c / "AUTOEXEC.BAT"));
}

// A list whose 22 files all lie in the C: root, next to the root's own folders: by BATRUN and by
// DOSBox's own shell, three times each, every file comes back and the restore is proven.
TEST_F(RestoreCheckedInDosbox, TwentyTwoFilesInTheRootComeBack) {
  std::vector<File> files;
  for (int i = 0; i < 22; ++i)
    files.push_back({"C:\\ROOT" + std::to_string(i) + ".TXT", "root file " + std::to_string(i) + "\r\n", kArchive});
  for (int round = 0; round < 3; ++round)
    for (const bool shell : {false, true}) {
      SCOPED_TRACE(std::string(shell ? "DOSBox's own shell" : "BATRUN") + ", round " + std::to_string(round));
      const fs::path c = root_ / ("c" + std::to_string(round) + (shell ? "s" : "b"));
      for (const auto& f : files) testing::WriteHostFile(c / f.entry.substr(3), "damaged");
      PutBackup(c, files, Program(files));
      testing::DosboxRestoreRun run;
      run.hardDisk = c;
      run.tools = root_ / "tools";
      run.batch = "C:\\WINDOWS\\Nemuris\\20000803\\20000803.bat";
      run.transcript = root_ / "printed.log";
      run.shell = shell;
      ASSERT_EQ(0, testing::RunRestoreInDosbox(run));
      const std::string printed = testing::ReadHostFile(run.transcript);
      for (const auto& f : files) EXPECT_EQ(f.bytes, testing::ReadHostFile(c / f.entry.substr(3))) << f.entry;
      EXPECT_TRUE(Has(printed, "Restoration completed!")) << printed;
    }
}

}  // namespace
}  // namespace nemuris
