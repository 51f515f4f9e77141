// Runs a restore batch for real in DOSBox through tools/dosbox-restore.sh, on host folders and FAT
// disk images that stand for the drives, with the DOS stand-ins built from tests/backup/dos.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nemuris::testing {

struct DosboxRestoreRun {
  std::filesystem::path hardDisk;  // mounted as hardDiskLetter when not empty
  char hardDiskLetter = 'C';
  std::filesystem::path floppy;    // mounted as A: when not empty
  std::map<char, std::filesystem::path> moreDrives;  // host folders
  std::map<char, std::filesystem::path> images;      // FAT images in a floppy format, by imgmount
  std::string batch;               // as DOS names it: "A:\AUTOEXEC.BAT"
  char startDrive = 0;             // current when the batch starts; 0: the batch's own drive
  std::filesystem::path tools;     // BATRUN.COM, and ATTRIB.COM for the plain form
  std::filesystem::path transcript;  // when set: where to leave each line run and its output
  // Run by DOSBox's own shell (COMMAND.COM /C, Pause answered from redirected input) instead of
  // BATRUN: the transcript then holds only what the batch printed.
  bool shell = false;
  // A drive of this many bytes (a tmpfs of its own) in place of moreDrives[smallDrive]'s folder;
  // what the batch left on it is copied back into that folder.
  char smallDrive = 0;
  std::size_t smallDriveBytes = 0;
};

// The folder holding the assembled ATTRIB.COM, BATRUN.COM and SFXSTUB.COM.
std::filesystem::path DosToolsFolder();
// 0 when DOSBox ran the batch to its last line (tools/dosbox-restore.sh checks the end mark
// BATRUN writes); otherwise the script's status (124 out of time, 125 the batch did not run to
// its end, 2 a run it refuses) and the transcript is on stderr.
int RunRestoreInDosbox(const DosboxRestoreRun& run);
// The stand-in self-extracting program: the stub with the files stored behind it.
std::string SelfExtractorStandIn(const std::vector<std::pair<std::string, std::string>>& files);
// The stand-in as a backup stages it: the copy of the n-th entry of the list as "<n>.ast".
std::string StagedSelfExtractor(const std::vector<std::string>& copies);
// The real self-extracting program (our DOS stub and an LZH archive made by our archiver) with
// the n-th copy as "<n>.ast"; damagedMember >= 0 flips a byte in the middle of that member's
// packed data, so that the program reports an error for it and exits with a non-zero code.
std::string RealSelfExtractor(const std::vector<std::string>& copies, int damagedMember = -1);
// The host file for a DOS path below a drive folder, found without regard to letter case as
// DOS finds it ("WINDOWS\Win.ini" matches WINDOWS/WIN.INI); empty when there is none.
std::filesystem::path FindDosFile(const std::filesystem::path& drive, const std::string& dosPath);
std::string ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, const std::string& bytes);
// The lines of a DOS text (a log, a transcript), without their CR.
std::vector<std::string> Lines(const std::string& text);
// One word for /bin/sh, whatever it holds.
std::string ShellQuote(const std::string& s);

// A test with its own temporary root (root_), named for the test, holding root_/tools with a
// copy of BATRUN.COM; the root stays behind when the test fails, to look at.
class DosboxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path root_;
};

}  // namespace nemuris::testing
