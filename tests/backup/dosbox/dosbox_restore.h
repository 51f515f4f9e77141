// Runs a restore batch for real in DOSBox through tools/dosbox-restore.sh, on host folders that
// stand for the drives, with the DOS stand-ins built from tests/backup/dos.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nemuris::testing {

struct DosboxRestoreRun {
  std::filesystem::path hardDisk;  // mounted as hardDiskLetter
  char hardDiskLetter = 'C';
  std::filesystem::path floppy;    // mounted as A: when not empty
  std::map<char, std::filesystem::path> moreDrives;
  std::string batch;               // as DOS names it: "A:\AUTOEXEC.BAT"
  std::filesystem::path tools;     // BATRUN.COM, and ATTRIB.COM for the plain form
  std::filesystem::path transcript;  // when set: where to leave each line run and its output
};

// The folder holding the assembled ATTRIB.COM, BATRUN.COM and SFXSTUB.COM.
std::filesystem::path DosToolsFolder();
// 0 when DOSBox ran the batch to its last line (tools/dosbox-restore.sh checks the end mark
// BATRUN writes); otherwise the transcript is on stderr.
int RunRestoreInDosbox(const DosboxRestoreRun& run);
// The stand-in self-extracting program: the stub with the files stored behind it.
std::string SelfExtractorStandIn(const std::vector<std::pair<std::string, std::string>>& files);
// The host file for a DOS path below a drive folder, found without regard to letter case as
// DOS finds it ("WINDOWS\Win.ini" matches WINDOWS/WIN.INI); empty when there is none.
std::filesystem::path FindDosFile(const std::filesystem::path& drive, const std::string& dosPath);
std::string ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace nemuris::testing
