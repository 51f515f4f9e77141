// The DOS self-extractor against archives made to attack it (tools/dosbox-run.sh): a member
// named for another folder, another drive or a device must be refused, with its name and a
// non-zero exit code, before anything at all is written, in the folder or outside it. So must
// a program cut short or changed, sizes that lead outside the file or back to a header already
// read, an archive with no member, and a member named like the program itself.
//
// The archives are made here, byte by byte: level-0 headers with a correct checksum and CRC,
// stored (-lh0-), behind the real extractor image. Each program carries a plain member first,
// so an extractor that checked each name only when it came to it would leave that file behind;
// a device name that got through would show in the exit code and the extractor's "OK" line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archiver/lzh_decode.h"
#include "archiver/sfx_stub.h"
#include "tests/archiver/posix_util.h"

#ifndef NEMURIS_SOURCE_DIR
#error NEMURIS_SOURCE_DIR must name the source tree
#endif

namespace nemuris::lzh {
namespace {

namespace fs = std::filesystem;
using namespace testing;

void Put16(Bytes& b, unsigned v) {
  b.push_back(std::uint8_t(v & 0xFF));
  b.push_back(std::uint8_t(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// One stored member with a level-0 header: size, checksum of the bytes after the first two,
// method, sizes, DOS time and date, attribute, level, name, CRC-16 of the data.
Bytes StoredMember(const std::string& name, const std::string& data) {
  Bytes h;
  h.push_back(std::uint8_t(22 + name.size()));
  h.push_back(0);
  for (char c : std::string("-lh0-")) h.push_back(std::uint8_t(c));
  Put32(h, std::uint32_t(data.size()));
  Put32(h, std::uint32_t(data.size()));
  Put16(h, (9u << 11) | (30u << 5));              // 09:30:00
  Put16(h, ((2000u - 1980u) << 9) | (8u << 5) | 3u);  // 2000-08-03
  h.push_back(0x20);
  h.push_back(0);
  h.push_back(std::uint8_t(name.size()));
  for (char c : name) h.push_back(std::uint8_t(c));
  Put16(h, lzh_crc16(0, reinterpret_cast<const unsigned char*>(data.data()), unsigned(data.size())));
  unsigned sum = 0;
  for (std::size_t i = 2; i < h.size(); ++i) sum += h[i];
  h[1] = std::uint8_t(sum & 0xFF);
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

// One stored member with a level-2 header: its name in an extended header (type 1) and a
// folder in another (type 2, parts ended by 0xFF), as an archiver that keeps paths writes it.
Bytes StoredLevel2Member(const std::string& name, const std::string& folder, const std::string& data) {
  Bytes h;
  Put16(h, 0);  // the header's whole size, set below
  for (char c : std::string("-lh0-")) h.push_back(std::uint8_t(c));
  Put32(h, std::uint32_t(data.size()));
  Put32(h, std::uint32_t(data.size()));
  Put32(h, 965295000u);  // 2000-08-03, as Unix time
  h.push_back(0x20);
  h.push_back(2);
  Put16(h, lzh_crc16(0, reinterpret_cast<const unsigned char*>(data.data()), unsigned(data.size())));
  h.push_back('M');
  // Each extended header: its size (counting the size itself), its type, its data.
  for (const auto& [type, text] : {std::pair<int, std::string>{1, name}, {2, folder + "\xFF"}}) {
    Put16(h, unsigned(3 + text.size()));
    h.push_back(std::uint8_t(type));
    for (char c : text) h.push_back(std::uint8_t(c));
  }
  Put16(h, 0);
  h[0] = std::uint8_t(h.size() & 0xFF);
  h[1] = std::uint8_t(h.size() >> 8);
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

std::string Payload(const std::string& name) { return "payload of [" + name + "]\r\n"; }

// The extractor image with the members behind it and the end mark. A name without a member of
// its own is a stored level-0 member.
Bytes Program(const std::vector<std::string>& names, const std::map<std::string, Bytes>& members = {}) {
  Bytes b(kSfxStub, kSfxStub + kSfxStubSize);
  for (const auto& n : names) {
    const auto own = members.find(n);
    const Bytes m = own != members.end() ? own->second : StoredMember(n, Payload(n));
    b.insert(b.end(), m.begin(), m.end());
  }
  b.push_back(0);
  return b;
}

// Every file below root with its bytes, by path relative to root.
std::map<std::string, Bytes> Tree(const fs::path& root) {
  std::map<std::string, Bytes> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : "")] =
        e.is_directory() ? Bytes{} : ReadFile(e.path().string());
  return out;
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(DosSfxNames, OnlyPlainNamesForTheCurrentFolderAreExtracted) {
  const struct {
    const char* what;
    std::string name;
  } refused[] = {
      {"the parent folder, DOS style", "..\\X"},
      {"the parent folder, Unix style", "../X"},
      {"the root of the drive", "\\X"},
      {"a drive and its root", "C:\\X"},
      {"a drive without a folder", "C:X"},
      {"the console", "CON"},
      {"the serial port", "AUX"},
      {"a device with an extension", "NUL.TXT"},
      {"a driver's device (DOSBox's EMS driver), known only to DOS", "EMMXXXX0"},
      {"no name at all", ""},
      {"the folder itself", "."},
      {"its parent", ".."},
      {"a folder below", "SUB\\X"},
      {"a name longer than DOS keeps", "LONGNAME1.TXT"},
      {"a blank", "A B.TXT"},
      {"two dots", "A.B.C"},
      {"a plain name in a level-2 header with a folder header", "X.TXT"},
      // What a DOS without Shift-JIS makes of the second byte: a folder mark, a forbidden mark.
      {"a Shift-JIS character whose second byte is 0x5C", "\x95\x5C.TXT"},
      {"a Shift-JIS character whose second byte is |", "A\x83\x7C"},
  };
  // The last case's member names its folder in a header of its own, not in its name.
  const std::map<std::string, Bytes> members = {{"X.TXT", StoredLevel2Member("X.TXT", "SUB", Payload("X.TXT"))}};
  TempDir dir;
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.what) + ": [" + c.name + "]");
    // Drive C: with the program in C:\RUN, a decoy in the root and one beside the program.
    const fs::path root = dir / ("case" + std::to_string(&c - refused));
    fs::create_directories(root / "RUN" / "SUB");
    WriteFile((root / "X").string(), AsBytes("decoy in the root\r\n"));
    WriteFile((root / "RUN" / "SUB" / "X").string(), AsBytes("decoy below\r\n"));
    WriteFile((root / "RUN" / "P.EXE").string(), Program({"GOOD.TXT", c.name}, members));
    const auto before = Tree(root);
    std::string out;
    const int rc = Shell(std::string(NEMURIS_SOURCE_DIR) + "/tools/dosbox-run.sh --timeout 120 --mount C " +
                             Quote(root.string()) + " -- 'cd \\RUN' 'P.EXE'",
                         &out);
    EXPECT_EQ(6, rc) << out;
    EXPECT_NE(out.find("\"" + c.name + "\": not a plain file name"), std::string::npos) << out;
    EXPECT_TRUE(before == Tree(root)) << "something was written\n" << out;
  }

  // The control: plain names, upper and lower case, with and without an extension, are written
  // into the current folder and nowhere else.
  const fs::path root = dir / "good";
  fs::create_directories(root / "RUN");
  WriteFile((root / "X").string(), AsBytes("decoy in the root\r\n"));
  const std::vector<std::string> good = {"GOOD.TXT", "readme", "0.ast", "A$B~1.C_D"};
  WriteFile((root / "RUN" / "P.EXE").string(), Program(good));
  auto expected = Tree(root);
  for (const auto& n : good) {
    std::string upper = n;
    for (char& ch : upper) ch = char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    expected["RUN/" + upper] = AsBytes(Payload(n));
  }
  std::string out;
  ASSERT_EQ(0, Shell(std::string(NEMURIS_SOURCE_DIR) + "/tools/dosbox-run.sh --timeout 120 --mount C " +
                         Quote(root.string()) + " -- 'cd \\RUN' 'P.EXE'",
                     &out))
      << out;
  EXPECT_TRUE(expected == Tree(root)) << out;
}

// A level-0 member whose header was changed, with its checksum mended.
Bytes Resummed(Bytes member) {
  unsigned sum = 0;
  for (std::size_t i = 2; i < std::size_t(member[0]) + 2; ++i) sum += member[i];
  member[1] = std::uint8_t(sum & 0xFF);
  return member;
}

// The same member with its size of data (packed) set to another value.
Bytes WithPacked(Bytes member, std::uint32_t packed) {
  for (int k = 0; k < 4; ++k) member[7 + k] = std::uint8_t(packed >> (8 * k));
  return Resummed(member);
}

TEST(DosSfxHostile, DamagedProgramsAndArchivesWriteNothing) {
  const Bytes good = StoredMember("GOOD.TXT", Payload("GOOD.TXT"));
  const Bytes second = StoredMember("B.TXT", Payload("B.TXT"));
  const std::uint32_t header = second[0] + 2u;  // a level-0 header's bytes
  const std::size_t stub = kSfxStubSize;
  auto program = [&](std::vector<Bytes> members, bool end_mark = true) {
    Bytes b(kSfxStub, kSfxStub + stub);
    for (const auto& m : members) b.insert(b.end(), m.begin(), m.end());
    if (end_mark) b.push_back(0);
    return b;
  };
  const Bytes whole = program({good, second});
  auto cut = [&](std::size_t n) { return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n)); };
  auto changed = [&](std::size_t at) {
    Bytes b = whole;
    b[at] ^= 0x10;
    return b;
  };
  Bytes unknown_method = second;
  unknown_method[5] = '7';  // -lh7-, a window larger than DOS memory allows here
  const struct {
    const char* what;
    Bytes image;
    int code;
    const char* message;
  } cases[] = {
      // Past the check in its first bytes: the C start-up code is at the far end of the image.
      // A cut that memory happens to fill with the missing bytes is seen by the file's length.
      {"cut at 200 bytes", cut(200), 1, "cut short"},
      {"cut in the middle of the extractor", cut(stub / 2), 1, "cut short"},
      {"cut one byte short of the extractor", cut(stub - 1), 1, "cut short"},
      {"a byte of the code changed", changed(600), 1, "This program is damaged"},
      {"the last byte of the extractor changed", changed(stub - 1), 1, "This program is damaged"},
      {"a size that wraps round to its own header", program({good, WithPacked(second, 0u - header)}), 3,
       "B.TXT: damaged archive header"},
      {"a size that leads back to the first header",
       program({good, WithPacked(second, 0u - header - std::uint32_t(good.size()))}), 3,
       "B.TXT: damaged archive header"},
      {"a size past the end of the file", program({good, WithPacked(second, 100000)}), 3,
       "B.TXT: archive truncated"},
      {"no end mark after the last member", program({good, second}, false), 3, "archive truncated"},
      {"an archive with no member", program({}), 1, "no file in the archive"},
      {"no archive at all", program({}, false), 1, "no archive attached"},
      {"an unknown method", program({good, Resummed(unknown_method)}), 5, "B.TXT: unsupported method"},
      {"a member named like the program", program({good, StoredMember("P.EXE", "MZ")}), 6,
       "\"P.EXE\": the name of this program; nothing was extracted"},
      {"the same in lower case", program({good, StoredMember("p.exe", "MZ")}), 6,
       "\"p.exe\": the name of this program"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = dir / ("case" + std::to_string(&c - cases));
    fs::create_directories(root / "RUN");
    WriteFile((root / "RUN" / "P.EXE").string(), c.image);
    const auto before = Tree(root);
    std::string out;
    const int rc = Shell(std::string(NEMURIS_SOURCE_DIR) + "/tools/dosbox-run.sh --timeout 60 --mount C " +
                             Quote(root.string()) + " -- 'cd \\RUN' 'P.EXE'",
                         &out);
    EXPECT_EQ(c.code, rc) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find(" OK"), std::string::npos) << out;
    EXPECT_TRUE(before == Tree(root)) << "something was written\n" << out;
  }

  // The control: the whole program extracts both members.
  const fs::path root = dir / "whole";
  fs::create_directories(root / "RUN");
  WriteFile((root / "RUN" / "P.EXE").string(), whole);
  std::string out;
  ASSERT_EQ(0, Shell(std::string(NEMURIS_SOURCE_DIR) + "/tools/dosbox-run.sh --timeout 60 --mount C " +
                         Quote(root.string()) + " -- 'cd \\RUN' 'P.EXE'",
                     &out))
      << out;
  EXPECT_TRUE(ReadFile((root / "RUN" / "GOOD.TXT").string()) == AsBytes(Payload("GOOD.TXT")));
  EXPECT_TRUE(ReadFile((root / "RUN" / "B.TXT").string()) == AsBytes(Payload("B.TXT")));
}

}  // namespace
}  // namespace nemuris::lzh
