// The a, s and t commands on real files (POSIX), and what other LZH tools make of the result:
// lhasa, 7z, bsdtar and jlha must list and extract our archives byte for byte, and our
// decoder must read jlha's -lh5- output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "archiver/lzh_archive.h"
#include "archiver/sfx_stub.h"
#include "archiver/unlha.h"
#include "tests/archiver/fuzz/roundtrip_check.h"
#include "tests/archiver/posix_util.h"

namespace nemuris::lzh {
namespace {

using namespace testing;

Result RunLine(const std::string& line, std::string* message = nullptr) {
  auto files = MakeSystemFiles();
  std::string m;
  const Result r = Run(line, *files, &m);
  if (message) *message = m;
  return r;
}

std::vector<Member> ReadAll(const std::string& path, std::size_t offset = 0,
                            ReadResult* result = nullptr) {
  const Bytes image = ReadFile(path);
  std::vector<Member> members;
  const ReadResult r = ReadArchive(image.data(), image.size(), offset, &members);
  if (result) *result = r;
  else EXPECT_EQ(r, ReadResult::kOk) << path;
  return members;
}

// The standard samples staged once, archived once by the a command.
class Compatibility : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    samples_ = new std::vector<Sample>(StandardSamples());
    Shell("mkdir " + Quote(*dir_ / "src"));
    for (const auto& s : *samples_) WriteFile(*dir_ / "src/" + s.name, s.data);
    std::string message;
    ASSERT_EQ(RunLine("a " + *dir_ / "all.lzh" + " " + *dir_ / "src/*", &message), kOk) << message;
  }
  static void TearDownTestSuite() {
    delete samples_;
    delete dir_;
  }
  static std::string Archive() { return *dir_ / "all.lzh"; }

  static TempDir* dir_;
  static std::vector<Sample>* samples_;
};

TempDir* Compatibility::dir_ = nullptr;
std::vector<Sample>* Compatibility::samples_ = nullptr;

TEST_F(Compatibility, OtherToolsListAndExtractEveryMember) {
  const struct {
    const char* tool;
    const char* list;
    const char* extract;  // run inside the output folder, archive path appended
  } tools[] = {
      {"lhasa", "lhasa l", "lhasa x"},
      {"7z", "7z l", "7z x -y"},
      {"bsdtar", "bsdtar -tvf", "bsdtar -xf"},
      {"jlha", "jlha l", "jlha x"},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.tool);
    std::string listing;
    ASSERT_EQ(Shell(std::string(t.list) + " " + Quote(Archive()), &listing), 0) << listing;
    const std::string out = *dir_ / (std::string("x-") + t.tool);
    Shell("mkdir " + Quote(out));
    std::string log;
    ASSERT_EQ(Shell("cd " + Quote(out) + " && " + t.extract + " " + Quote(Archive()), &log), 0) << log;
    for (const auto& s : *samples_) {
      EXPECT_NE(listing.find(s.name), std::string::npos) << s.name << " not listed:\n" << listing;
      ASSERT_TRUE(Exists(out + "/" + s.name)) << s.name << "\n" << log;
      EXPECT_TRUE(ReadFile(out + "/" + s.name) == s.data) << s.name;
    }
    EXPECT_EQ(List(out).size(), samples_->size());
  }
}

TEST_F(Compatibility, OurDecoderReadsItBack) {
  const auto members = ReadAll(Archive());
  ASSERT_EQ(members.size(), samples_->size());
  std::map<std::string, const Bytes*> want;
  for (const auto& s : *samples_) want[s.name] = &s.data;
  for (const auto& m : members) {
    ASSERT_TRUE(want.count(m.name)) << m.name;
    EXPECT_TRUE(m.data == *want[m.name]) << m.name;
    EXPECT_EQ(m.method, m.original == 0 || m.name == "random.dat" || m.name == "one.dat"
                            ? "-lh0-" : "-lh5-") << m.name;
  }
}

TEST_F(Compatibility, OurDecoderReadsJlhaOutput) {
  const std::string peer = *dir_ / "peer.lzh";
  std::string log;
  ASSERT_EQ(Shell("cd " + Quote(*dir_ / "src") + " && jlha ao5 " + Quote(peer) + " *", &log), 0) << log;
  const auto members = ReadAll(peer);
  ASSERT_EQ(members.size(), samples_->size());
  int lh5 = 0;
  for (const auto& m : members) {
    const auto it = std::find_if(samples_->begin(), samples_->end(),
                                 [&](const Sample& s) { return m.name == s.name; });
    ASSERT_NE(it, samples_->end()) << m.name;
    EXPECT_TRUE(m.data == it->data) << m.name;
    lh5 += m.method == "-lh5-";
  }
  EXPECT_GE(lh5, 4);
}

TEST_F(Compatibility, SpeedSwitchKeepsTheFormat) {
  // -zf parses differently (a shorter match search), so it writes other bytes that every
  // reader must still take.
  const std::string fast = *dir_ / "fast.lzh";
  for (const char* sw : {"-zf", "-ZF"}) {
    SCOPED_TRACE(sw);
    std::string message;
    ASSERT_EQ(RunLine(std::string("a ") + sw + " " + fast + " " + *dir_ / "src/*", &message), kOk) << message;
    EXPECT_FALSE(ReadFile(fast) == ReadFile(Archive()));
    const auto members = ReadAll(fast);
    ASSERT_EQ(members.size(), samples_->size());
    for (const auto& m : members) {
      const auto it = std::find_if(samples_->begin(), samples_->end(),
                                   [&](const Sample& s) { return m.name == s.name; });
      ASSERT_NE(it, samples_->end()) << m.name;
      EXPECT_TRUE(m.data == it->data) << m.name;
    }
  }
  for (const char* t : {"lhasa t", "jlha t", "7z t"}) {
    std::string log;
    EXPECT_EQ(Shell(std::string(t) + " " + Quote(fast), &log), 0) << t << "\n" << log;
  }
}

// ---- the a command ---------------------------------------------------------------------

TEST(AddCommand, NamesOrderAndTimestamps) {
  TempDir d;
  const std::string src = d / "src dir";
  Shell("mkdir " + Quote(src) + " " + Quote(src + "/sub.ast"));
  const char* names[] = {"10.ast", "2.ast", "0.ast", "1.AST", "notes.txt"};
  int k = 0;
  for (const char* n : names) {
    WriteFile(src + "/" + n, Text(1000 + 500 * k, k + 1));
    SetModified(src + "/" + n, Local(2000, 8, 3, 10 + k, 20 + k, 30 + 2 * k));
    k++;
  }
  const std::string arc = d / "20000803.lzh";
  std::string message;
  ASSERT_EQ(RunLine("a \"" + arc + "\" \"" + src + "/*.ast\"", &message), kOk) << message;
  const auto members = ReadAll(arc);
  ASSERT_EQ(members.size(), 4u);  // notes.txt does not match, the sub-folder is skipped
  const char* order[] = {"0.ast", "1.AST", "2.ast", "10.ast"};
  const int made[] = {2, 3, 1, 0};  // index in names[], so the timestamps can be checked
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(members[i].name, order[i]);
    const int j = made[i];
    const std::uint32_t t = DosDateTime(2000, 8, 3, 10 + j, 20 + j, 30 + 2 * j);
    EXPECT_EQ(members[i].dos_date, t >> 16);
    EXPECT_EQ(members[i].dos_time, t & 0xFFFF);
    EXPECT_EQ(members[i].attr, 0x20);
    EXPECT_EQ(members[i].level, 0);
    EXPECT_TRUE(members[i].data == ReadFile(src + "/" + order[i]));
  }
  EXPECT_NE(message.find("10.ast"), std::string::npos);
}

TEST(AddCommand, SeveralPatternsAndNoDuplicates) {
  TempDir d;
  WriteFile(d / "a.dat", {'a'});
  WriteFile(d / "b.txt", {'b'});
  ASSERT_EQ(RunLine("a " + d / "x.lzh " + d / "*.dat " + d / "*.txt " + d / "A.DAT"), kOk);
  const auto members = ReadAll(d / "x.lzh");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "a.dat");
  EXPECT_EQ(members[1].name, "b.txt");
}

// Other programs give the files one by one: a name is looked up by itself, in any case, and
// must be a file; a file named twice, or also matched by a pattern, is added once.
TEST(AddCommand, NamesGivenOneByOne) {
  TempDir d;
  WriteFile(d / "a.dat", {'a'});
  WriteFile(d / "b.txt", {'b'});
  Shell("mkdir " + Quote(d / "sub.dat"));
  const struct {
    std::vector<std::string> names;
    Result want;
    std::vector<std::string> members;
  } cases[] = {
      {{"b.txt", "a.dat"}, kOk, {"a.dat", "b.txt"}},
      {{"B.TXT", "a.dat"}, kOk, {"a.dat", "b.txt"}},
      {{"a.dat", "b.txt", "a.dat", "*.dat", "A.DAT"}, kOk, {"a.dat", "b.txt"}},
      {{"a.dat", "sub.dat"}, kNoMatchingFile, {}},
      {{"a.dat", "none.dat"}, kNoMatchingFile, {}},
  };
  for (const auto& c : cases) {
    std::string line = "a " + d / "x.lzh";
    for (const auto& n : c.names) line += " " + d / n;
    Shell("rm -f " + Quote(d / "x.lzh"));
    std::string message;
    ASSERT_EQ(RunLine(line, &message), c.want) << line << "\n" << message;
    if (c.want != kOk) continue;
    std::vector<std::string> names;
    for (const auto& m : ReadAll(d / "x.lzh")) names.push_back(m.name);
    EXPECT_EQ(names, c.members) << line;
  }
}

TEST(AddCommand, ReplacesAnExistingArchive) {
  TempDir d;
  WriteFile(d / "0.ast", Text(5000, 1));
  WriteFile(d / "x.lzh", Bytes(100000, 'o'));
  ASSERT_EQ(RunLine("a " + d / "x.lzh " + d / "*.ast"), kOk);
  const auto members = ReadAll(d / "x.lzh");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(List(d.path()).size(), 2u);  // no temporary file left
}

TEST(AddCommand, FailuresLeaveNothingBehind) {
  TempDir d;
  WriteFile(d / "0.ast", Text(5000, 1));
  const Bytes old(1234, 'o');
  WriteFile(d / "old.lzh", old);
  const struct {
    std::string line;
    Result want;
  } cases[] = {
      {"a " + d / "new.lzh " + d / "*.none", kNoMatchingFile},
      {"a " + d / "new.lzh " + d / "missing/*.ast", kNoMatchingFile},
      {"a " + d / "new.lzh " + d / "*.ast " + d / "*.none", kNoMatchingFile},
      {"a " + d / "nofolder/new.lzh " + d / "*.ast", kWriteError},
      {"a " + d.path() + " " + d / "*.ast", kWriteError},  // the target is a folder
      {"a " + d / "old.lzh " + d / "*.none", kNoMatchingFile},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(RunLine(c.line, &message), c.want) << c.line;
    EXPECT_FALSE(message.empty());
    auto names = List(d.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0.ast", "old.lzh"})) << c.line;
    EXPECT_TRUE(ReadFile(d / "old.lzh") == old);
  }
}

TEST(AddCommand, MemberPastTheSizeLimitIsRefused) {
  // A sparse file one byte past the limit: refused before anything is read, the old archive
  // kept, no temporary left.
  TempDir d;
  WriteFile(d / "0.ast", Text(5000, 1));
  ASSERT_EQ(Shell("truncate -s " + std::to_string(kMaxMemberSize + 1) + " " + Quote(d / "1.ast")), 0);
  const Bytes old(1234, 'o');
  WriteFile(d / "old.lzh", old);
  std::string message;
  EXPECT_EQ(RunLine("a " + d / "old.lzh " + d / "*.ast", &message), kTooLarge);
  EXPECT_NE(message.find("1.ast"), std::string::npos) << message;
  EXPECT_EQ(RunLine("a " + d / "new.lzh " + d / "*.ast", &message), kTooLarge);
  auto names = List(d.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0.ast", "1.ast", "old.lzh"}));
  EXPECT_TRUE(ReadFile(d / "old.lzh") == old);
}

// Peak resident size of lzhtool running args, in KiB (its report, made as ever, is dropped),
// measured by peak_kib: a child forked from this process would count this one's memory too.
long PeakKiB(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (dup2(out[1], 1) < 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(PEAK_KIB_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[64];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, std::size_t(n));
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atol(text.c_str());
}

TEST(AddCommand, MemoryDoesNotGrowWithTheInput) {
  // 48 MiB in two members, one that shrinks and one that does not (stored, read twice): a
  // whole-file archiver needs several times that, a streaming one a few MiB whatever the size.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
  TempDir d;
  const Bytes block = RandomBytes(1 << 20, 5);
  {
    Bytes big;
    for (int k = 0; k < 32; k++) big.insert(big.end(), block.begin(), block.end());
    WriteFile(d / "noise.ast", big);
  }
  {
    const Bytes text = Text(1 << 20, 6);
    Bytes big;
    for (int k = 0; k < 16; k++) {
      big.insert(big.end(), text.begin(), text.end());
      big[big.size() - 1 - k] ^= 1;
    }
    WriteFile(d / "text.ast", big);
  }
  const std::string tool = LZHTOOL_PATH;
  const long a = PeakKiB({tool, "a", d / "x.lzh", d / "*.ast"});
  ASSERT_GT(a, 0);
  EXPECT_LT(a, 24 * 1024) << "KiB";
  const long t = PeakKiB({tool, "t", d / "x.lzh"});
  ASSERT_GT(t, 0);
  EXPECT_LT(t, 24 * 1024) << "KiB";
  const auto members = ReadAll(d / "x.lzh", 0);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].method, "-lh0-");
  EXPECT_TRUE(members[0].data == ReadFile(d / "noise.ast"));
  EXPECT_EQ(members[1].method, "-lh5-");
  EXPECT_TRUE(members[1].data == ReadFile(d / "text.ast"));
}

// ---- the s and t commands --------------------------------------------------------------

TEST(AddCommand, MemoryStaysSmallAtTheMostMembers) {
  // 32,767 members, the most a list of files holds: what is kept per member (its name, sizes
  // and CRC for the check) must stay a small part of the run's memory.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
  TempDir d;
  const int count = 32767;
  for (int i = 0; i < count; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "m%05d.ast", i);
    WriteFile(d / name, Text(40 + i % 200, i));
  }
  // By a pattern, and by every name given one by one (the command line alone is then 1 MB),
  // then s on the archive.
  std::vector<std::string> listed = {LZHTOOL_PATH, "a", d / "y.lzh"};
  for (int i = 0; i < count; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "m%05d.ast", i);
    listed.push_back(d / name);
  }
  const struct {
    const char* what;
    std::vector<std::string> args;
  } runs[] = {
      {"a by a pattern", {LZHTOOL_PATH, "a", d / "x.lzh", d / "*.ast"}},
      {"a by names", listed},
      {"s", {LZHTOOL_PATH, "s", "-gu1", d / "x.lzh", d.path(), "-grx.exe"}},
  };
  for (const auto& r : runs) {
    const long kib = PeakKiB(r.args);
    ASSERT_GT(kib, 0) << r.what;
    EXPECT_LT(kib, 16 * 1024) << r.what << ", KiB";
  }
  const auto members = ReadAll(d / "x.lzh", 0);
  ASSERT_EQ(members.size(), std::size_t(count));
  EXPECT_EQ(members.back().name, "m32766.ast");
  EXPECT_TRUE(members.back().data == ReadFile(d / "m32766.ast"));
  EXPECT_TRUE(ReadFile(d / "y.lzh") == ReadFile(d / "x.lzh"));
  EXPECT_EQ(ReadAll(d / "x.exe", kSfxStubSize).size(), std::size_t(count));
}

TEST(SfxCommand, WritesStubThenArchive) {
  TempDir d;
  Shell("mkdir " + Quote(d / "out dir"));
  for (int i = 0; i < 3; i++) WriteFile(d / (std::to_string(i) + ".ast"), Text(3000 * (i + 1), i));
  ASSERT_EQ(RunLine("a " + d / "20000803.lzh " + d / "*.ast"), kOk);
  const std::string folders[] = {d / "out dir/", d / "out dir"};
  for (const auto& folder : folders) {
    std::string message;
    ASSERT_EQ(RunLine("s -gu1 " + d / "20000803.lzh \"" + folder + "\" -gr20000803.exe", &message), kOk)
        << message;
    const Bytes exe = ReadFile(d / "out dir/20000803.exe");
    const Bytes arc = ReadFile(d / "20000803.lzh");
    ASSERT_EQ(exe.size(), kSfxStubSize + arc.size());
    EXPECT_TRUE(std::equal(kSfxStub, kSfxStub + kSfxStubSize, exe.begin()));
    EXPECT_TRUE(std::equal(arc.begin(), arc.end(), exe.begin() + std::ptrdiff_t(kSfxStubSize)));
    EXPECT_EQ(List(d / "out dir").size(), 1u);
    EXPECT_EQ(RunLine("t \"" + d / "out dir/20000803.exe\"", &message), kOk) << message;
    EXPECT_NE(message.find("2.ast"), std::string::npos);
  }
}

TEST(SfxCommand, FailuresLeaveTheTargetAlone) {
  TempDir d;
  WriteFile(d / "0.ast", Text(30000, 1));
  ASSERT_EQ(RunLine("a " + d / "good.lzh " + d / "0.ast"), kOk);
  Bytes bad = ReadFile(d / "good.lzh");
  bad[bad.size() / 2] ^= 0x55;
  WriteFile(d / "bad.lzh", bad);
  WriteFile(d / "cut.lzh", Bytes(bad.begin(), bad.begin() + std::ptrdiff_t(bad.size() - 10)));
  WriteFile(d / "junk.lzh", Text(500, 3));
  const Bytes old(777, 'e');
  WriteFile(d / "x.exe", old);
  const struct {
    std::string line;
    Result want;
  } cases[] = {
      {"s -gu1 " + d / "bad.lzh " + d.path() + " -grx.exe", kBadArchive},
      {"s -gu1 " + d / "cut.lzh " + d.path() + " -grx.exe", kBadArchive},
      {"s -gu1 " + d / "junk.lzh " + d.path() + " -grx.exe", kBadArchive},
      {"s -gu1 " + d / "none.lzh " + d.path() + " -grx.exe", kReadError},
      {"s -gu1 " + d.path() + " " + d.path() + " -grx.exe", kReadError},
      {"s -gu1 " + d / "good.lzh " + d / "nofolder -grx.exe", kWriteError},
      {"t " + d / "bad.lzh", kBadArchive},
      {"t " + d / "none.lzh", kReadError},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(RunLine(c.line, &message), c.want) << c.line;
    EXPECT_TRUE(ReadFile(d / "x.exe") == old) << c.line;
    EXPECT_EQ(List(d.path()).size(), 6u) << c.line;
  }
  // The archive is decoded once, in the check of what s wrote; a damaged one is still named
  // as the culprit, with its member, not the output.
  std::string message;
  ASSERT_EQ(RunLine("s -gu1 " + d / "bad.lzh " + d.path() + " -grx.exe", &message), kBadArchive);
  EXPECT_NE(message.find(d / "bad.lzh: 0.ast: "), std::string::npos) << message;
  EXPECT_EQ(message.find("check failed"), std::string::npos) << message;
}

TEST(TestCommand, DamageIsReportedWhereTheUserCanFindIt) {
  // Three members; a damaged header has no name to trust, so the message gives its offset and
  // the member before it; damaged data names its own member.
  TempDir d;
  for (int i = 0; i < 3; i++) WriteFile(d / (std::to_string(i) + ".ast"), Text(4000, i + 1));
  ASSERT_EQ(RunLine("a " + d / "a.lzh " + d / "*.ast"), kOk);
  const Bytes good = ReadFile(d / "a.lzh");
  const auto members = ReadAll(d / "a.lzh");
  ASSERT_EQ(members.size(), 3u);
  const std::size_t second = std::size_t(members[1].header_offset);
  const struct {
    const char* what;
    std::size_t at;        // byte flipped
    const char* says;      // in the message
    const char* not_says;  // the wrong member
  } cases[] = {
      {"first header", 1, "the first one", "0.ast"},
      {"second header", second + 1, ("after 0.ast"), "1.ast"},
      {"second member's data", second + 40, "1.ast", "after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    bad[c.at] ^= 0x21;
    WriteFile(d / "bad.lzh", bad);
    std::string message;
    EXPECT_EQ(RunLine("t " + d / "bad.lzh", &message), kBadArchive);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find(c.not_says), std::string::npos) << message;
  }
}

// Part of the round-trip fuzz target's corpus, kept in the repository: every case must come
// back byte for byte through encoder, writer, reader and decoder.
TEST(RoundTrip, KeptFuzzCorpus) {
  const std::string dir = std::string(NEMURIS_SOURCE_DIR) + "/tests/archiver/fuzz/corpus/roundtrip";
  const auto names = List(dir);
  ASSERT_GE(names.size(), 5u) << dir;
  for (const auto& n : names) {
    const Bytes input = ReadFile(dir + "/" + n);
    ASSERT_FALSE(input.empty()) << n;
    EXPECT_EQ(fuzz::RoundTrip(input.data(), input.size()), "") << n;
  }
}

// The seed the decoder's fuzz target starts from: an archive whose members our decoder reads.
TEST(RoundTrip, DecoderSeedArchiveDecodes) {
  const auto members =
      ReadAll(std::string(NEMURIS_SOURCE_DIR) + "/tests/archiver/fuzz/seeds/decoder/three-members.lzh");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].method, "-lh5-");
  EXPECT_EQ(members[1].method, "-lh0-");
}

}  // namespace
}  // namespace nemuris::lzh
