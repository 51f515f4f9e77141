// Long names where they are real: mtools builds a FAT disk image with long-name and alias
// entries as Windows writes them, the batch is built for entries under long-named folders with
// the aliases read from that image, DOSBox runs it on the mounted image, and mtools reads the
// files back. The self-extracting program and Attrib are the stand-ins of tests/backup/dos;
// DOSBox runs without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "backup/restore_batch.h"
#include "tests/backup/dosbox/dosbox_restore.h"
#include "tests/backup/validation_fixture.h"

namespace nemuris {
namespace {

namespace fs = std::filesystem;
using platform::kArchive;
using platform::kHidden;
using platform::kReadOnly;
using testing::Lines;
using testing::ShellQuote;

// Runs a shell command; its standard output, and its exit status in *status.
std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(("LC_ALL=C " + command).c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = ::pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

struct Listed {
  std::string folder;    // on the image, "/"-separated, long names
  std::string longName;  // as Windows lists it
  std::string bytes;
  uint32_t attributes;
};

class FatImageInDosbox : public testing::DosboxTest {
 protected:
  void SetUp() override {
    DosboxTest::SetUp();
    image_ = (root_ / "disk.img").string();
    Must("mformat -C -f 1440 -i " + ShellQuote(image_) + " ::");
  }

  std::string Must(const std::string& command) {
    int status = 0;
    const std::string out = Shell(command, &status);
    EXPECT_EQ(0, status) << command << "\n" << out;
    return out;
  }
  std::string Image(const std::string& path) const { return ShellQuote("::" + path); }
  void Put(const std::string& path, const std::string& bytes) {
    const fs::path host = root_ / "put.tmp";
    testing::WriteHostFile(host, bytes);
    Must("mcopy -o -i " + ShellQuote(image_) + " " + ShellQuote(host.string()) + " " + Image(path));
  }
  void MakeFolders(const std::string& path) {
    std::string at;
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
      if (part.empty()) continue;
      at += "/" + part;
      int status = 0;
      Shell("mdir -i " + ShellQuote(image_) + " " + Image(at) + " >/dev/null 2>&1", &status);
      if (status != 0) Must("mmd -i " + ShellQuote(image_) + " " + Image(at));
    }
  }
  // The alias the image holds for a long name in a folder, from mtools' listing, whose lines
  // read "LONGNA~1 TXT   7 2026-12-20  10:16  long name file.txt"; empty for a name that is
  // its own short name (the listing then shows no long name).
  std::string Alias(const std::string& folder, const std::string& longName) {
    for (const auto& line : Lines(Must("mdir -i " + ShellQuote(image_) + " " + Image(folder.empty() ? "/" : folder)))) {
      if (line.size() > 12 + longName.size() && line.compare(line.size() - longName.size() - 2, std::string::npos,
                                                             "  " + longName) == 0) {
        const std::string base = Trim(line.substr(0, 8)), ext = Trim(line.substr(9, 3));
        return ext.empty() ? base : base + "." + ext;
      }
    }
    return "";
  }
  std::string Read(const std::string& path) {
    int status = 0;
    const std::string out = Shell("mtype -i " + ShellQuote(image_) + " " + Image(path), &status);
    return status == 0 ? out : "<missing>";
  }

  // DOSBox with the image as C:, the tools as T:, the batch on the image where the backup run
  // leaves it (as DOS names it); BATRUN runs it, or DOSBox's own shell. The script's status.
  int RunInDosbox(const std::string& batch, bool shell, const std::string& transcript = "") {
    testing::DosboxRestoreRun run;
    run.images['C'] = image_;
    run.tools = root_ / "tools";
    run.startDrive = 'C';
    run.batch = batch;
    run.shell = shell;
    if (!transcript.empty()) run.transcript = transcript;
    return testing::RunRestoreInDosbox(run);
  }

  std::string image_;
};

// A long-named file comes back under the alias it had at backup time. FAT gives a freed alias
// to the next long name: after "Report A.txt" (REPORT~1.TXT) is deleted and "Report C.txt"
// saved, REPORT~1.TXT names C. DOS cannot read long names, so the program's check never writes
// over a target reached through an alias whose bytes differ from the backup's: it names it and
// keeps the backup's copy. A target that is not there, or reached by the names it had, comes
// back. Run by BATRUN (its Attrib stand-in logs each Attrib line) and by DOSBox's own shell.
TEST_F(FatImageInDosbox, EntriesUnderLongNamedFoldersComeBackThroughTheirAliases) {
  const std::vector<Listed> files = {
      {"/My Documents", "long name file.txt", "a letter\r\n", kReadOnly | kArchive},
      {"/Program Files/Long Folder Name", "settings file.ini", "[settings]\r\nx=1\r\n", kHidden | kArchive},
      {"/WINDOWS", "Win.ini", "[windows]\r\n", kArchive},
      {"/My Documents", "Report A.txt", "report A as backed up\r\n", kArchive},
  };
  const std::string backupFolder = "/Backups/December2026/20000803";
  const std::string reportC = "report C, saved after the backup\r\n";
  for (const bool shell : {false, true}) {
    SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
    fs::remove(image_);
    Must("mformat -C -f 1440 -i " + ShellQuote(image_) + " ::");
    for (const auto& f : files) {
      MakeFolders(f.folder);
      Put(f.folder + "/" + f.longName, f.bytes);
    }
    MakeFolders(backupFolder);
    // Windows' own Attrib, in its command folder: the plain batch puts that folder on the path.
    MakeFolders("/WINDOWS/COMMAND");
    Put("/WINDOWS/COMMAND/ATTRIB.EXE", testing::ReadHostFile(testing::DosToolsFolder() / "ATTRIB.COM"));
    std::vector<std::string> copies;
    for (const auto& f : files) copies.push_back(f.bytes);
    Put(backupFolder + "/20000803.exe", testing::RealSelfExtractor(copies));

    // The machine as Windows sees it, with the aliases the volume holds.
    testing::MainWindowFixture w;
    w.bar.MaxValue(20);
    w.bar.Infomation(true);
    std::vector<std::string> entries;
    auto windowsPath = [](const std::string& imagePath) {
      std::string p = "C:" + imagePath;
      for (char& c : p)
        if (c == '/') c = '\\';
      return p;
    };
    auto aliasFolders = [&](const std::string& folder) {
      std::string parent;
      std::stringstream parts(folder);
      for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty()) continue;
        const std::string alias = Alias(parent, part);
        if (!alias.empty()) w.p.fs.SetAlias(windowsPath(parent + "/" + part), alias);
        parent += "/" + part;
      }
    };
    for (const auto& f : files) {
      const std::string entry = windowsPath(f.folder + "/" + f.longName);
      w.p.fs.AddFile(entry, f.bytes, f.attributes);
      aliasFolders(f.folder);
      const std::string alias = Alias(f.folder, f.longName);
      if (!alias.empty()) w.p.fs.SetAlias(entry, alias);
      entries.push_back(entry);
    }
    w.p.fs.AddFolder(windowsPath(backupFolder));
    aliasFolders(backupFolder);
    w.SetEntries(entries);
    const std::string text =
        backup::BuildRestoreBatch(w.window, windowsPath(backupFolder) + "\\", "20000803", "", 0);
    ASSERT_FALSE(text.empty());
    for (const char* longName : {"My Documents", "Program Files", "Long Folder Name", "long name", "settings file",
                                 "December2026", "Report A"}) {
      EXPECT_EQ(std::string::npos, text.find(longName)) << longName << " in\n" << text;
    }
    const std::string batch = "C:\\BACKUPS\\" + Alias("/Backups", "December2026") + "\\20000803\\20000803.BAT";
    Put(backupFolder + "/20000803.bat", *w.p.codec.ToSystem(text + "\r\n"));
    const std::string doc = "C:\\" + Alias("", "My Documents") + "\\" + Alias("/My Documents", "long name file.txt");
    const std::string ini = "C:\\" + Alias("", "Program Files") + "\\" + Alias("/Program Files", "Long Folder Name") +
                            "\\" + Alias("/Program Files/Long Folder Name", "settings file.ini");
    const std::string report = "C:\\" + Alias("", "My Documents") + "\\" + Alias("/My Documents", "Report A.txt");
    EXPECT_EQ("C:\\MYDOCU~1\\LONGNA~1.TXT", doc) << "the aliases Windows gives these names";
    EXPECT_EQ("C:\\MYDOCU~1\\REPORT~1.TXT", report);

    // Damage: one file changed, two deleted, and Report A deleted and Report C saved, which
    // takes A's alias.
    Put("/My Documents/long name file.txt", "damaged");
    Must("mdel -i " + ShellQuote(image_) + " " + Image("/Program Files/Long Folder Name/settings file.ini"));
    Must("mdel -i " + ShellQuote(image_) + " " + Image("/WINDOWS/Win.ini"));
    Must("mdel -i " + ShellQuote(image_) + " " + Image("/My Documents/Report A.txt"));
    Put("/My Documents/Report C.txt", reportC);
    ASSERT_EQ("REPORT~1.TXT", Alias("/My Documents", "Report C.txt")) << "FAT gave C the freed alias";

    const std::string log = (root_ / "restore.log").string();
    fs::remove(log);
    ASSERT_EQ(0, RunInDosbox(batch, shell, log)) << text;
    const std::string printed = testing::ReadHostFile(log);

    EXPECT_EQ(reportC, Read("/My Documents/Report C.txt")) << "never written over\n" << printed;
    EXPECT_EQ("damaged", Read("/My Documents/long name file.txt")) << "DOS cannot tell it from another file";
    EXPECT_EQ(files[2].bytes, Read("/WINDOWS/Win.ini"));
    // What was deleted comes back under its alias, which DOS cannot give a long name.
    EXPECT_EQ(files[1].bytes, Read("/Program Files/Long Folder Name/SETTIN~1.INI"));
    for (const auto& target : {doc, report}) {
      EXPECT_NE(std::string::npos, printed.find("Left as it is: " + target)) << target << " in\n" << printed;
      EXPECT_NE(std::string::npos, printed.find("Not restored: " + target)) << target;
    }
    EXPECT_EQ(std::string::npos, printed.find("Not restored: " + ini));
    EXPECT_NE(std::string::npos, printed.find("Restoration is incomplete")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("Restoration completed!"));
    // The backup's copies stay, those set aside under their own names.
    EXPECT_EQ(files[0].bytes, Read("/ComeBack/0.kep"));
    EXPECT_EQ(files[3].bytes, Read("/ComeBack/3.kep"));
    EXPECT_EQ(files[1].bytes, Read("/ComeBack/1.ast"));
    if (!shell) {
      const std::vector<std::string> asked = {"-R " + doc, "-H " + ini, "+R " + doc, "+H " + ini};
      EXPECT_EQ(asked, Lines(Read("/ATTRIB.LOG")));
    }
  }
}

// BATRUN's If exist on a FAT image, where attributes are real, is MS-DOS's: a hidden or system
// file and a folder are not there, a plain or read-only file and a device below a folder are.
// DOSBox's own shell finds the hidden and system files and the folder too: the batch must not
// lean on If exist for any of them (it names folders by FOLDER\NUL).
TEST_F(FatImageInDosbox, BatrunFindsWhatIfExistFindsInMsDos) {
  const struct {
    const char* path;  // on C:, as the batch names it
    bool there;        // for MS-DOS's COMMAND.COM, and BATRUN
    bool shellThere;   // for DOSBox's own shell
  } cases[] = {
      {"PLAIN.TXT", true, true},     {"RDONLY.TXT", true, true},    {"HIDDEN.TXT", false, true},
      {"SYSTEM.TXT", false, true},   {"FOLDER", false, true},       {"FOLDER\\NUL", true, true},
      {"NONE.TXT", false, false},
  };
  for (const bool shell : {false, true}) {
    SCOPED_TRACE(shell ? "DOSBox's own shell" : "BATRUN");
    fs::remove(image_);
    Must("mformat -C -f 1440 -i " + ShellQuote(image_) + " ::");
    for (const char* name : {"PLAIN.TXT", "RDONLY.TXT", "HIDDEN.TXT", "SYSTEM.TXT"}) Put(std::string("/") + name, "x");
    Must("mattrib -i " + ShellQuote(image_) + " +r ::/RDONLY.TXT");
    Must("mattrib -i " + ShellQuote(image_) + " +h ::/HIDDEN.TXT");
    Must("mattrib -i " + ShellQuote(image_) + " +s ::/SYSTEM.TXT");
    MakeFolders("/FOLDER");
    std::string batch;
    for (size_t i = 0; i < std::size(cases); ++i)
      batch += std::string("If exist C:\\") + cases[i].path + " Md C:\\SEEN" + std::to_string(i) + "\r\n";
    Put("/IF.BAT", batch);
    ASSERT_EQ(0, RunInDosbox("C:\\IF.BAT", shell));
    for (size_t i = 0; i < std::size(cases); ++i) {
      int status = 0;
      Shell("mdir -i " + ShellQuote(image_) + " " + Image("/SEEN" + std::to_string(i)) + " >/dev/null 2>&1", &status);
      EXPECT_EQ(shell ? cases[i].shellThere : cases[i].there, status == 0) << cases[i].path;
    }
  }
}

// The fault the check prevents, as DOSBox's own shell makes it with the line the batch had: a
// Copy to the alias the backup knew writes A's old data over C.
TEST_F(FatImageInDosbox, ACopyToAReusedAliasWritesOverAnotherFile) {
  MakeFolders("/My Documents");
  Put("/My Documents/Report A.txt", "A");
  Must("mdel -i " + ShellQuote(image_) + " " + Image("/My Documents/Report A.txt"));
  Put("/My Documents/Report C.txt", "C");
  Put("/A.TXT", "report A as backed up\r\n");
  Put("/OLD.BAT", "Copy C:\\A.TXT C:\\MYDOCU~1\\REPORT~1.TXT\r\n");
  ASSERT_EQ(0, RunInDosbox("C:\\OLD.BAT", true));
  EXPECT_EQ("report A as backed up\r\n", Read("/My Documents/Report C.txt"));
}

}  // namespace
}  // namespace nemuris
