// The DOS self-extractor in DOSBox (tools/dosbox-run.sh): started without arguments in an
// empty folder it must recreate every file byte for byte with its date, and a damaged or
// truncated copy must fail with a message and a non-zero exit code (a truncated one before it
// writes anything).
//
// DOSBox 0.74 accepts INT 21h 5701h (set file date) on mounted folders but does not apply
// it, so the date is checked in the line the extractor prints for each file, which shows
// what it passed to DOS.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>

#include "archiver/lzh_archive.h"
#include "archiver/sfx_stub.h"
#include "archiver/unlha.h"
#include "tests/archiver/posix_util.h"

#ifndef NEMURIS_SOURCE_DIR
#error NEMURIS_SOURCE_DIR must name the source tree
#endif

namespace nemuris::lzh {
namespace {

using namespace testing;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Runs one DOS command in folder (as drive C:); returns the exit code, output in *out.
int InDosBox(const std::string& folder, const std::string& command, std::string* out) {
  return Shell(std::string(NEMURIS_SOURCE_DIR) + "/tools/dosbox-run.sh --timeout 120 --mount C " +
                   Quote(folder) + " -- " + Quote(command),
               out);
}

struct Staged {
  std::string name;
  Bytes data;
  std::uint32_t dos;  // expected date and time
};

class DosSfx : public ::testing::Test {
 protected:
  void SetUp() override {
    Shell("mkdir " + Quote(dir_ / "src"));
    const struct {
      const char* name;
      Bytes data;
    } files[] = {
        {"0.ast", Text(120000, 1)},
        {"1.ast", Binary(150000, 2)},
        {"2.ast", Runs(80000)},
        {"3.ast", RandomBytes(20000, 3)},
        {"10.ast", {}},
        {"user.dat", {'u'}},
    };
    int k = 0;
    for (const auto& f : files) {
      const std::string path = dir_ / "src/" + f.name;
      WriteFile(path, f.data);
      SetModified(path, Local(2000, 8, 3, 9 + k, 10 + k, 20 + 2 * k));
      staged_.push_back({f.name, f.data, DosDateTime(2000, 8, 3, 9 + k, 10 + k, 20 + 2 * k)});
      k++;
    }
    std::string message;
    ASSERT_EQ(Run("a " + dir_ / "20000803.lzh " + dir_ / "src/*", message), kOk) << message;
    ASSERT_EQ(Run("s -gu1 " + dir_ / "20000803.lzh " + dir_.path() + " -gr20000803.exe", message), kOk)
        << message;
    exe_ = ReadFile(dir_ / "20000803.exe");
    ASSERT_GT(exe_.size(), kSfxStubSize);
  }

  static Result Run(const std::string& line, std::string& message) {
    auto files = MakeSystemFiles();
    return lzh::Run(line, *files, &message);
  }

  // A folder holding only the given program image.
  std::string Folder(const std::string& name, const Bytes& image) {
    const std::string f = dir_ / name;
    Shell("mkdir " + Quote(f));
    WriteFile(f + "/20000803.EXE", image);
    return f;
  }

  TempDir dir_;
  std::vector<Staged> staged_;
  Bytes exe_;
};

std::string DosStamp(std::uint32_t dos) {
  const unsigned date = dos >> 16, time = dos & 0xFFFF;
  char b[32];
  std::snprintf(b, sizeof b, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 15,
                date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return b;
}

TEST_F(DosSfx, ExtractsEveryFileWithItsDate) {
  const std::string run = Folder("run", exe_);
  std::string out;
  ASSERT_EQ(InDosBox(run, "20000803.EXE", &out), 0) << out;
  for (const auto& s : staged_) {
    SCOPED_TRACE(s.name);
    const std::string path = run + "/" + Upper(s.name);
    ASSERT_TRUE(Exists(path)) << out;
    EXPECT_TRUE(ReadFile(path) == s.data);
    const std::string line =
        s.name + "  " + std::to_string(s.data.size()) + " bytes  " + DosStamp(s.dos) + "  OK";
    EXPECT_NE(out.find(line), std::string::npos) << "expected [" << line << "] in\n" << out;
  }
  EXPECT_EQ(List(run).size(), staged_.size() + 1);
}

TEST_F(DosSfx, DamagedAndTruncatedCopiesFail) {
  // Offsets inside the compressed data of the second member (1.ast, -lh5-).
  std::vector<Member> members;
  ASSERT_EQ(ReadArchive(exe_.data(), exe_.size(), kSfxStubSize, &members, false), ReadResult::kOk);
  ASSERT_GE(members.size(), 2u);
  const Member& m = members[1];
  ASSERT_EQ(m.name, "1.ast");
  ASSERT_EQ(m.method, "-lh5-");
  const std::size_t data_at = m.header_offset + 24 + m.name.size();
  const struct {
    const char* what;
    Bytes image;
    const char* message;
    bool first_written;  // damage inside compressed data shows only as it is decoded
  } cases[] = {
      {"flipped", [&] {
         Bytes b = exe_;
         b[data_at + m.packed / 2] ^= 0x01;
         return b;
       }(), "1.ast: ", true},
      // A cut is seen in the walk over the archive, before anything is written.
      {"truncated", Bytes(exe_.begin(), exe_.begin() + std::ptrdiff_t(data_at + m.packed / 3)),
       "1.ast: archive truncated", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = Folder(c.what, c.image);
    std::string out;
    const int rc = InDosBox(run, "20000803.EXE", &out);
    EXPECT_NE(rc, 0) << out;
    EXPECT_NE(rc, 124) << out;  // it ended by itself
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_FALSE(Exists(run + "/1.AST")) << "a damaged file stays behind\n" << out;
    if (c.first_written)
      EXPECT_TRUE(ReadFile(run + "/0.AST") == staged_[0].data);  // the member before is fine
    else
      EXPECT_FALSE(Exists(run + "/0.AST")) << out;
  }
}

}  // namespace
}  // namespace nemuris::lzh
