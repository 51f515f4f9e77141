#include "tests/backup/dosbox/dosbox_restore.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "archiver/lzh_archive.h"
#include "archiver/sfx_stub.h"

namespace nemuris::testing {
namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Letter(char c) { return std::string(1, c); }

}  // namespace

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

fs::path DosToolsFolder() { return NEMURIS_DOS_TOOLS; }

int RunRestoreInDosbox(const DosboxRestoreRun& run) {
  std::string command = ShellQuote(std::string(NEMURIS_SOURCE_DIR) + "/tools/dosbox-restore.sh") + " --tools " +
                        ShellQuote(run.tools.string()) + " --batch " + ShellQuote(run.batch) + " --timeout 120";
  if (!run.hardDisk.empty())
    command += " --hd " + ShellQuote(run.hardDisk.string()) + " --hd-letter " + Letter(run.hardDiskLetter);
  if (!run.floppy.empty()) command += " --floppy " + ShellQuote(run.floppy.string());
  if (run.startDrive != 0) command += " --start " + Letter(run.startDrive);
  if (!run.transcript.empty()) command += " --transcript " + ShellQuote(run.transcript.string());
  if (run.shell) command += " --shell";
  std::string small;  // the small drive's host folder
  for (const auto& [letter, folder] : run.moreDrives) {
    if (letter == run.smallDrive) small = folder.string();
    command += " --mount " + ShellQuote(Letter(letter) + "=" + (letter == run.smallDrive ? small + ".small" : folder.string()));
  }
  for (const auto& [letter, image] : run.images)
    command += " --image " + ShellQuote(Letter(letter) + "=" + image.string());
  if (!small.empty()) {
    // A mount namespace of our own, where an ordinary user may mount a tmpfs too.
    const std::string m = ShellQuote(small + ".small"), h = ShellQuote(small);
    const std::string inside = "mount -t tmpfs -o size=" + std::to_string(run.smallDriveBytes) + " tmpfs " + m +
                               " && cp -R " + h + "/. " + m + "/ && { " + command + "; s=$?; find " + h +
                               " -mindepth 1 -delete; cp -R " + m + "/. " + h + "/; exit $s; }";
    fs::create_directories(small + ".small");
    command = "unshare -rm sh -c " + ShellQuote(inside);
  }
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

std::string StagedSelfExtractor(const std::vector<std::string>& copies) {
  std::vector<std::pair<std::string, std::string>> staged;
  for (size_t i = 0; i < copies.size(); ++i) staged.push_back({std::to_string(i) + ".ast", copies[i]});
  return SelfExtractorStandIn(staged);
}

std::string RealSelfExtractor(const std::vector<std::string>& copies, int damagedMember) {
  std::vector<std::uint8_t> archive;
  for (size_t i = 0; i < copies.size(); ++i) {
    const std::string name = std::to_string(i) + ".ast";
    lzh::MemberSource member;
    member.name = name;
    member.data = reinterpret_cast<const std::uint8_t*>(copies[i].data());
    member.size = copies[i].size();
    member.dos_date_time = lzh::DosDateTime(2000, 8, 3, 12, 0, 0);
    EXPECT_TRUE(lzh::AppendMember(archive, member)) << name;
  }
  lzh::AppendEnd(archive);
  std::string out(reinterpret_cast<const char*>(lzh::kSfxStub), lzh::kSfxStubSize);
  if (damagedMember >= 0) {
    std::vector<lzh::Member> members;
    EXPECT_EQ(lzh::ReadResult::kOk, lzh::ReadArchive(archive.data(), archive.size(), 0, &members, false));
    const size_t k = static_cast<size_t>(damagedMember);
    EXPECT_LT(k, members.size());
    // A member's packed data ends where the next header (or the end marker) begins.
    const size_t end = k + 1 < members.size() ? members[k + 1].header_offset : archive.size() - 1;
    archive[end - members[k].packed / 2 - 1] ^= 0x55;
  }
  return out + std::string(archive.begin(), archive.end());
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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

void DosboxTest::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = fs::temp_directory_path() /
          ("nemuris-dosbox-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
  fs::remove_all(root_);
  fs::create_directories(root_ / "tools");
  fs::copy_file(DosToolsFolder() / "BATRUN.COM", root_ / "tools" / "BATRUN.COM");
}

void DosboxTest::TearDown() {
  if (!HasFailure()) fs::remove_all(root_);
}

}  // namespace nemuris::testing
