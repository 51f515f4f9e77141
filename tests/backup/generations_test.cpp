// What proves a dated backup whole, on products the real pieces make: the archiver's own a and s
// commands (run on real files) for the program, the restore batch builder for the batch. Then
// the removal of old backups when one of them cannot go whole.
#include "backup/generations.h"

#include <gtest/gtest.h>

#include "backup/restore_batch.h"
#include "tests/backup/real_program.h"
#include "tests/support/main_window_fixture.h"

namespace nemuris::backup {
namespace {

const std::string kFolder = "D:\\Backup\\20000803";
const std::string kBase = kFolder + "\\20000803";

class GenerationsTest : public ::testing::Test, protected testing::MainWindowFixture {
 protected:
  GenerationsTest() {
    p.fs.AddDrive('D');
    bar.MaxValue(20);
    bar.Infomation(true);
    p.fs.AddFile("C:\\Autoexec.bat", "x");
    p.fs.AddFile("C:\\WINDOWS\\Win.ini", "x");
    SetEntries({"C:\\Autoexec.bat", "C:\\WINDOWS\\Win.ini"});
    // Two staged copies, one larger than a piece of the reading (64 KiB), of bytes that do not shrink.
    std::string big;
    for (uint32_t x = 1; big.size() < 200000; x = x * 1103515245u + 12345u) big += static_cast<char>(x >> 24);
    program = testing::RealProgram({{"0.ast", "@Echo off\r\n"}, {"1.ast", big}});
    batch = BuildRestoreBatch(window, kFolder + "\\", "20000803", "", 0) + "\r\n";
    list = "C:\\Autoexec.bat\r\nC:\\WINDOWS\\Win.ini\r\n";
  }
  void Lay(const std::string& exe, const std::string& bat, const std::string& lst) {
    p.fs.AddFolder(kFolder);
    ASSERT_TRUE(p.fs.WriteWholeFile(kBase + ".exe", exe));
    ASSERT_TRUE(p.fs.WriteWholeFile(kBase + ".bat", bat));
    ASSERT_TRUE(p.fs.WriteWholeFile(kBase + ".baklst", lst));
  }
  BackupState State() { return CheckBackup(p.platform, kFolder); }
  std::string program, batch, list;
};

TEST_F(GenerationsTest, TheProductsAsTheRunMakesThemAreWhole) {
  Lay(program, batch, list);
  EXPECT_EQ(BackupState::Whole, State());
  // Beside them a file of the user's changes nothing of the proof.
  p.fs.AddFile(kFolder + "\\notes.txt", "mine");
  EXPECT_EQ(BackupState::Whole, State());
}

TEST_F(GenerationsTest, AProgramCutAnywhereOrLengthenedIsBroken) {
  // Every length short of the whole, in the DOS program, in each header and in each member's data.
  std::vector<size_t> cuts;
  for (size_t n = 0; n < program.size(); n += (n < 12000 || program.size() - n < 200) ? 1 : 997) cuts.push_back(n);
  for (size_t n : cuts) {
    Lay(program.substr(0, n), batch, list);
    ASSERT_EQ(BackupState::Broken, State()) << "cut to " << n << " of " << program.size();
  }
  Lay(program + std::string(1, '\0'), batch, list);
  EXPECT_EQ(BackupState::Broken, State()) << "a byte past the end mark";
}

TEST_F(GenerationsTest, EachProductMustProveItself) {
  std::string badSum = program;
  // The first member's header follows the DOS program: its checksum byte is the second.
  const size_t stub = (static_cast<uint8_t>(program[4]) | static_cast<uint8_t>(program[5]) << 8) * 512 -
                      (program[2] || program[3] ? 512 - (static_cast<uint8_t>(program[2]) | static_cast<uint8_t>(program[3]) << 8) : 0);
  badSum[stub + 1] = static_cast<char>(badSum[stub + 1] ^ 0x01);
  std::string noMz = program;
  noMz[0] = 'X';
  struct Case {
    const char* what;
    std::string exe, bat, lst;
  } cases[] = {
      {"an empty list copy", program, batch, ""},
      {"a list copy of one entry more than the members", program, batch, list + "C:\\WINDOWS\\System.ini\r\n"},
      {"a list copy of one entry fewer", program, batch, "C:\\Autoexec.bat\r\n"},
      {"a list copy that is no text of the system", program, batch, "C:\\\x81\r\nC:\\b\r\n"},
      {"an empty batch", program, "", list},
      {"a batch without its last line", program, batch.substr(0, batch.size() - 11), list},
      {"a batch without the line end the run adds", program, batch.substr(0, batch.size() - 2), list},
      {"an empty program", "", batch, list},
      {"a header's checksum wrong", badSum, batch, list},
      {"no DOS program", noMz, batch, list},
  };
  for (const Case& c : cases) {
    Lay(c.exe, c.bat, c.lst);
    EXPECT_EQ(BackupState::Broken, State()) << c.what;
  }
  ASSERT_TRUE(p.fs.DeleteFile(kBase + ".bat"));
  EXPECT_EQ(BackupState::Broken, State()) << "a product missing";
  for (const char* ext : {".exe", ".baklst"}) ASSERT_TRUE(p.fs.DeleteFile(kBase + ext));
  EXPECT_EQ(BackupState::NotABackup, State()) << "no product";
}

// Archives another library may write: level 1 and level 2 headers, made by hand from the format.
TEST_F(GenerationsTest, HeadersOfLevelsOneAndTwoAreWalkedToo) {
  const std::string stub = [&] {
    const size_t n = (static_cast<uint8_t>(program[4]) | static_cast<uint8_t>(program[5]) << 8) * 512 -
                     (program[2] || program[3] ? 512 - (static_cast<uint8_t>(program[2]) | static_cast<uint8_t>(program[3]) << 8) : 0);
    return program.substr(0, n);
  }();
  const auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  // Level 1: base header with the name, CRC, OS, the size of the first extended header (0), data.
  const auto level1 = [&](const std::string& name, const std::string& data) {
    std::string h = "-lh0-" + le(data.size() + 0, 4) + le(data.size(), 4) + le(0, 4) + std::string(1, 0x20) +
                    std::string(1, 1) + std::string(1, static_cast<char>(name.size())) + name + le(0, 2) + "M" + le(0, 2);
    uint8_t sum = 0;
    for (char c : h) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    return std::string(1, static_cast<char>(h.size())) + std::string(1, static_cast<char>(sum)) + h + data;
  };
  // Level 2: total header size, method, sizes, time, reserved, level, CRC, OS, extended headers
  // (a file name header, then the end of them), data.
  const auto level2 = [&](const std::string& name, const std::string& data) {
    const std::string ext = le(3 + name.size(), 2) + std::string(1, 1) + name + le(0, 2);
    const std::string rest = "-lh0-" + le(data.size(), 4) + le(data.size(), 4) + le(0, 4) + std::string(1, 0x20) +
                             std::string(1, 2) + le(0, 2) + "M" + ext;
    std::string h = le(2 + rest.size(), 2) + rest;
    return h + data;
  };
  for (const auto& make : {std::function<std::string(const std::string&, const std::string&)>(level1),
                           std::function<std::string(const std::string&, const std::string&)>(level2)}) {
    const std::string archive = make("0.ast", "@Echo off\r\n") + make("1.ast", "x") + std::string(1, 0);
    Lay(stub + archive, batch, list);
    EXPECT_EQ(BackupState::Whole, State());
    Lay(stub + archive.substr(0, archive.size() - 2) + std::string(1, 0), batch, list);
    EXPECT_EQ(BackupState::Broken, State());
  }
}

TEST_F(GenerationsTest, AnOldBackupWhoseDeletionFailsHalfWayIsNamedAsSuch) {
  for (const char* d : {"20000801", "20000802"}) {
    const std::string folder = std::string("D:\\Backup\\") + d, base = folder + "\\" + d;
    p.fs.AddFolder(folder);
    ASSERT_TRUE(p.fs.WriteWholeFile(base + ".exe", program));
    ASSERT_TRUE(p.fs.WriteWholeFile(base + ".bat", batch));
    ASSERT_TRUE(p.fs.WriteWholeFile(base + ".baklst", list));
  }
  Lay(program, batch, list);
  p.faults.FailAt("fs.DeleteFile", 2);
  const Pruning pruning = PruneGenerations(p.platform, "D:\\Backup", 2, kFolder);
  ASSERT_EQ(1u, pruning.notRemoved.size());
  EXPECT_EQ("D:\\Backup\\20000801", pruning.notRemoved[0].folder);
  EXPECT_EQ(KeptBecause::HalfGone, pruning.notRemoved[0].why);
  EXPECT_TRUE(pruning.deleted.empty());
  EXPECT_EQ(BackupState::Broken, CheckBackup(p.platform, "D:\\Backup\\20000801"));
  EXPECT_EQ(BackupState::Whole, CheckBackup(p.platform, "D:\\Backup\\20000802"));

}

}  // namespace
}  // namespace nemuris::backup
