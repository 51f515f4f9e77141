#include "tests/backup/dosbox/dosbox_restore.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace nemuris::testing {
namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

fs::path DosToolsFolder() { return NEMURIS_DOS_TOOLS; }

int RunRestoreInDosbox(const DosboxRestoreRun& run) {
  std::string command = Quote(std::string(NEMURIS_SOURCE_DIR) + "/tools/dosbox-restore.sh") + " --hd " +
                        Quote(run.hardDisk.string()) + " --hd-letter " + std::string(1, run.hardDiskLetter) +
                        " --tools " + Quote(run.tools.string()) + " --batch " + Quote(run.batch) + " --timeout 120";
  if (!run.floppy.empty()) command += " --floppy " + Quote(run.floppy.string());
  if (!run.transcript.empty()) command += " --transcript " + Quote(run.transcript.string());
  for (const auto& [letter, folder] : run.moreDrives)
    command += " --mount " + Quote(std::string(1, letter) + "=" + folder.string());
  const int status = std::system(command.c_str());
  // A shell killed by a signal has no exit code; WEXITSTATUS would read 0 there.
  return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

std::string SelfExtractorStandIn(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out = ReadHostFile(DosToolsFolder() / "SFXSTUB.COM");
  for (const auto& [name, bytes] : files) {
    out += static_cast<char>(name.size());
    out += name;
    out += static_cast<char>(bytes.size() & 0xFF);
    out += static_cast<char>(bytes.size() >> 8);
    out += bytes;
  }
  out += '\0';
  return out;
}

fs::path FindDosFile(const fs::path& drive, const std::string& dosPath) {
  fs::path at = drive;
  std::stringstream parts(dosPath);
  for (std::string part; std::getline(parts, part, '\\');) {
    if (part.empty()) continue;
    fs::path next;
    if (fs::is_directory(at)) {
      for (const auto& e : fs::directory_iterator(at))
        if (Upper(e.path().filename().string()) == Upper(part)) next = e.path();
    }
    if (next.empty()) return {};
    at = next;
  }
  return at;
}

std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace nemuris::testing
