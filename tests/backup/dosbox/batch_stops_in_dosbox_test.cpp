// The plain restore batch in DOSBox with our real self-extracting program: it makes a deleted
// folder again, and it stops, copying nothing and saying why, when the program is missing, when
// the program reports a damaged archive (also with stale files of an earlier restore in its
// temporary folder) and when Windows' Attrib is not there.
#include <gtest/gtest.h>

#include "backup/dos_paths.h"
#include "backup/restore_batch.h"
#include "tests/backup/dosbox/dosbox_restore.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

namespace fs = std::filesystem;
using platform::kArchive;
using platform::kReadOnly;

struct Original {
  std::string entry;
  std::string host;  // below the drive's folder
  std::string bytes;
  uint32_t attributes;
};

const Original kFiles[] = {
    {"C:\\Autoexec.bat", "AUTOEXEC.BAT", "@ECHO OFF\r\nSET PATH=C:\\WINDOWS\r\n", kReadOnly | kArchive},
    {"C:\\AUD1\\SUB\\BETA.TXT", "AUD1/SUB/BETA.TXT", "beta, as it was backed up\r\n", kArchive},
};

class BatchStopsInDosbox : public testing::DosboxTest {};

TEST_F(BatchStopsInDosbox, RestoresIntoAFolderMadeAgainOrStopsBeforeAnyCopy) {
  const std::string stopped = "Restoration stopped: no file was copied.";
  const struct {
    const char* what;
    int damagedMember;     // -1: a whole archive
    bool staleComeBack;    // an earlier restore left C:\ComeBack with staged copies
    bool folderDeleted;    // C:\AUD1 (and AUD1\SUB) gone since the backup
    bool attribThere;      // Windows' Attrib in C:\WINDOWS\COMMAND
    bool backupThere;
    std::string said;      // a line the batch prints; empty for a restore that runs through
  } cases[] = {
      {"a deleted folder two levels deep", -1, false, true, true, true, ""},
      {"every folder still there", -1, false, false, true, true, ""},
      {"a damaged archive", 0, false, false, true, true, "The backup file could not be extracted"},
      {"a stale temporary folder and a damaged first member", 0, true, false, true, true,
       "The backup file could not be extracted"},
      {"no Attrib in the Windows command folder", -1, false, false, false, true,
       "Attrib.exe was not found in C:\\WINDOWS\\Command\\"},
      {"the backup gone", -1, false, false, true, false,
       "The backup file was not found: C:\\NEMURIS\\20000803\\20000803.Exe"},
  };
  testing::MainWindowFixture w;
  w.bar.MaxValue(20);
  w.bar.Infomation(true);
  std::vector<std::string> entries, copies;
  for (const auto& f : kFiles) {
    w.p.fs.AddFile(f.entry, f.bytes, f.attributes);
    entries.push_back(f.entry);
    copies.push_back(f.bytes);
  }
  w.SetEntries(entries);
  const std::string text = backup::BuildRestoreBatch(w.window, "C:\\NEMURIS\\20000803\\", "20000803", "", 0);
  ASSERT_FALSE(text.empty());
  const std::string batch = *w.p.codec.ToSystem(text + "\r\n");

  for (const bool shell : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
    const fs::path hd = root_ / (std::string(c.what) + (shell ? "-shell" : ""));
    for (const auto& f : kFiles) testing::WriteHostFile(hd / f.host, "changed since the backup");
    if (c.folderDeleted) fs::remove_all(hd / "AUD1");
    if (c.attribThere) {
      fs::create_directories(hd / "WINDOWS/COMMAND");
      fs::copy_file(testing::DosToolsFolder() / "ATTRIB.COM", hd / "WINDOWS/COMMAND/ATTRIB.EXE");
    }
    if (c.staleComeBack) {
      testing::WriteHostFile(hd / "COMEBACK/0.AST", "stale copy 0");
      testing::WriteHostFile(hd / "COMEBACK/1.AST", "stale copy 1");
    }
    if (c.backupThere)
      testing::WriteHostFile(hd / "NEMURIS/20000803/20000803.EXE", testing::RealSelfExtractor(copies, c.damagedMember));
    testing::WriteHostFile(hd / "NEMURIS/20000803/20000803.BAT", batch);
    testing::DosboxRestoreRun run;
    run.hardDisk = hd;
    run.tools = root_ / "tools";
    run.batch = "C:\\NEMURIS\\20000803\\20000803.BAT";
    run.transcript = root_ / (std::string(c.what) + ".log");
    run.shell = shell;
    ASSERT_EQ(0, testing::RunRestoreInDosbox(run));
    const std::string printed = testing::ReadHostFile(run.transcript);

    if (c.said.empty()) {
      for (const auto& f : kFiles) EXPECT_EQ(f.bytes, testing::ReadHostFile(hd / f.host)) << f.entry << "\n" << printed;
      EXPECT_NE(std::string::npos, printed.find("Restoration completed!"));
      EXPECT_EQ(std::string::npos, printed.find(stopped));
      EXPECT_FALSE(fs::exists(hd / "COMEBACK"));
      EXPECT_EQ(std::string::npos, printed.find("Unable to make")) << "Md only where a folder is missing\n" << printed;
      if (shell) continue;  // DOSBox's shell runs its own ATTRIB, which does nothing
      EXPECT_EQ((std::vector<std::string>{"-R C:\\Autoexec.bat", "+R C:\\Autoexec.bat"}),
                testing::Lines(testing::ReadHostFile(hd / "ATTRIB.LOG")));
      continue;
    }
    EXPECT_NE(std::string::npos, printed.find(c.said)) << printed;
    EXPECT_NE(std::string::npos, printed.find(stopped)) << printed;
    EXPECT_EQ(std::string::npos, printed.find("Restoration completed!")) << printed;
    for (const auto& f : kFiles)
      EXPECT_EQ("changed since the backup", testing::ReadHostFile(hd / f.host)) << f.entry << " was touched";
    EXPECT_FALSE(fs::exists(hd / "ATTRIB.LOG")) << "no attribute was changed";
    // Nothing of the earlier restore is left to be taken for this one's: the program stopped at
    // its first member, so no copy 1 can be there but the stale one.
    if (c.staleComeBack) {
      EXPECT_TRUE(testing::FindDosFile(hd, "COMEBACK\\1.AST").empty());
    }
  }
}

// The deepest path DOS takes (a folder part of 64 bytes, 79 in all), its folders deleted since
// the backup, comes back; one byte deeper DOSBox cannot reach (it aborts on a path of 80 bytes),
// which is why the backup run refuses it. DOSBox makes and enters folders past MS-DOS's 64-byte
// folder part, so only the whole path's limit shows here.
TEST_F(BatchStopsInDosbox, TheDeepestPathDosTakesComesBackAndOneByteDeeperDoesNot) {
  std::string deep = "C:";  // a folder part of 54 bytes
  for (int i = 1; i <= 6; ++i) deep += "\\L" + std::to_string(i) + "234567";
  const struct {
    const char* what;
    std::string entry;
    bool restored;
  } cases[] = {
      {"the deepest", deep + "\\L723456\\A\\ABCDEFGH.TXT", true},
      {"one byte deeper", deep + "\\L7234567\\A\\ABCDEFGH.TXT", false},
  };
  for (const bool shell : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
    const std::string bytes = "deep, as it was backed up\r\n";
    testing::MainWindowFixture w;
    w.bar.MaxValue(20);
    w.bar.Infomation(true);
    w.p.fs.AddFile(c.entry, bytes, kArchive);
    w.SetEntries({c.entry});
    const std::string text = backup::BuildRestoreBatch(w.window, "C:\\NEMURIS\\20000803\\", "20000803", "", 0);
    ASSERT_FALSE(text.empty());
    const auto size = backup::MeasureDosPath(w.p.codec, c.entry, false);
    ASSERT_TRUE(size);
    EXPECT_EQ(c.restored, size->Fits()) << size->folderPart << " " << size->whole;

    const fs::path hd = root_ / (std::string(c.what) + (shell ? "-shell" : ""));
    fs::create_directories(hd / "L1234567");  // the rest of the folders are gone
    testing::WriteHostFile(hd / "NEMURIS/20000803/20000803.EXE", testing::RealSelfExtractor({bytes}));
    testing::WriteHostFile(hd / "NEMURIS/20000803/20000803.BAT", *w.p.codec.ToSystem(text + "\r\n"));
    testing::DosboxRestoreRun run;
    run.hardDisk = hd;
    run.tools = root_ / "tools";
    run.batch = "C:\\NEMURIS\\20000803\\20000803.BAT";
    run.transcript = root_ / (std::string(c.what) + ".log");
    run.shell = shell;
    const int status = testing::RunRestoreInDosbox(run);
    const fs::path file = testing::FindDosFile(hd, c.entry.substr(3));
    if (c.restored) {
      EXPECT_EQ(0, status);
      ASSERT_FALSE(file.empty()) << testing::ReadHostFile(run.transcript);
      EXPECT_EQ(bytes, testing::ReadHostFile(file));
      EXPECT_NE(std::string::npos, testing::ReadHostFile(run.transcript).find("Restoration completed!"));
    } else {
      EXPECT_TRUE(file.empty()) << "DOSBox status " << status;
    }
  }
}

}  // namespace
}  // namespace nemuris
