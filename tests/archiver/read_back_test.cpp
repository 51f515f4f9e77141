// The a and s commands read what they wrote back before it replaces the target: a temporary
// file that is not what the command meant to write (damaged on the disk once closed, or made
// from a source that changed while it was read) fails the command, and the old target and
// the folder stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "archiver/archive_files.h"
#include "archiver/lzh_archive.h"
#include "archiver/sfx_stub.h"
#include "archiver/unlha.h"
#include "tests/archiver/posix_util.h"

namespace nemuris::lzh {
namespace {

using namespace testing;
using Damage = std::function<void(Bytes& file)>;

// A temporary file that is damaged on the disk as soon as it has been closed.
class DamagedWhenClosed : public OutputFile {
 public:
  DamagedWhenClosed(std::unique_ptr<OutputFile> inner, const std::string* path, const Damage& damage)
      : inner_(std::move(inner)), path_(path), damage_(damage) {}
  bool Write(const std::uint8_t* p, std::size_t n) override { return inner_->Write(p, n); }
  bool Seek(std::uint64_t offset) override { return inner_->Seek(offset); }
  bool Close(std::uint64_t size) override {
    if (!inner_->Close(size)) return false;
    Bytes file = ReadFile(*path_);
    damage_(file);
    WriteFile(*path_, file);
    return true;
  }

 private:
  std::unique_ptr<OutputFile> inner_;
  const std::string* path_;
  const Damage& damage_;
};

// A source file that another program rewrites while it is being read: the change lands when
// the reader goes back to its start for a second read.
class ChangedBeforeTheSecondRead : public ByteSource {
 public:
  ChangedBeforeTheSecondRead(std::unique_ptr<ByteSource> inner, std::string path, const Damage& change)
      : inner_(std::move(inner)), path_(std::move(path)), change_(change) {}
  long Read(std::uint8_t* p, std::size_t n) override { return inner_->Read(p, n); }
  bool Rewind() override {
    Bytes file = ReadFile(path_);
    change_(file);
    WriteFile(path_, file);
    return inner_->Rewind();
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  std::string path_;
  const Damage& change_;
};

// A source whose bytes come out damaged though its reads succeed (a failing disk or cable):
// what the file holds stays as it was.
class DamagedAsRead : public ByteSource {
 public:
  DamagedAsRead(std::unique_ptr<ByteSource> inner, const Damage& damage)
      : inner_(std::move(inner)), damage_(damage) {}
  long Read(std::uint8_t* p, std::size_t n) override {
    if (!read_) {
      std::uint8_t buf[4096];
      long got;
      while ((got = inner_->Read(buf, sizeof buf)) > 0) bytes_.insert(bytes_.end(), buf, buf + got);
      if (got < 0) return -1;
      damage_(bytes_);
      read_ = true;
    }
    const std::size_t k = std::min(n, bytes_.size() - pos_);
    std::copy(bytes_.begin() + std::ptrdiff_t(pos_), bytes_.begin() + std::ptrdiff_t(pos_ + k), p);
    pos_ += k;
    return long(k);
  }
  bool Rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  const Damage& damage_;
  Bytes bytes_;
  bool read_ = false;
  std::size_t pos_ = 0;
};

enum class SourceFault { kChangedBeforeTheSecondRead, kDamagedAsRead };

// The system's file access with one fault put in: the temporary file damaged once closed, or
// one source (by path) changed between its two reads or damaged as it is read.
class FaultyFiles : public ArchiveFiles {
 public:
  FaultyFiles(Damage damageTemporary, std::string changedSource, Damage changeSource,
              SourceFault fault = SourceFault::kChangedBeforeTheSecondRead)
      : inner_(MakeSystemFiles()),
        damageTemporary_(std::move(damageTemporary)),
        changedSource_(std::move(changedSource)),
        changeSource_(std::move(changeSource)),
        fault_(fault) {}
  bool Expand(const std::string& pattern, std::vector<FoundFile>* out) override { return inner_->Expand(pattern, out); }
  bool ReadAll(const std::string& path, std::vector<std::uint8_t>* data) override { return inner_->ReadAll(path, data); }
  std::string Join(const std::string& folder, const std::string& name) override { return inner_->Join(folder, name); }
  bool WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& data, std::string* temp) override {
    return inner_->WriteTemporary(target, data, temp);
  }
  bool Replace(const std::string& temp, const std::string& target) override { return inner_->Replace(temp, target); }
  void Remove(const std::string& path) override { inner_->Remove(path); }
  std::unique_ptr<ByteSource> OpenRead(const std::string& path, std::uint64_t* size) override {
    auto in = inner_->OpenRead(path, size);
    if (!in || path != changedSource_) return in;
    if (fault_ == SourceFault::kDamagedAsRead) return std::make_unique<DamagedAsRead>(std::move(in), changeSource_);
    return std::make_unique<ChangedBeforeTheSecondRead>(std::move(in), path, changeSource_);
  }
  std::unique_ptr<OutputFile> CreateTemporary(const std::string& target, std::string* temp) override {
    auto out = inner_->CreateTemporary(target, temp);
    if (!out || !damageTemporary_) return out;
    return std::make_unique<DamagedWhenClosed>(std::move(out), temp, damageTemporary_);
  }

 private:
  std::unique_ptr<ArchiveFiles> inner_;
  Damage damageTemporary_;
  std::string changedSource_;
  Damage changeSource_;
  SourceFault fault_;
};

// Where the members of an archive image start, the end mark last.
std::vector<std::size_t> MemberStarts(const Bytes& image, std::size_t offset) {
  std::vector<Member> members;
  EXPECT_EQ(ReadResult::kOk, ReadArchive(image.data(), image.size(), offset, &members));
  std::vector<std::size_t> starts;
  for (const auto& m : members) starts.push_back(std::size_t(m.header_offset));
  starts.push_back(image.size() - 1);
  return starts;
}

TEST(ReadBack, WhatWasNotMeantToBeWrittenNeverReplacesTheTarget) {
  TempDir d;
  // Text packs (-lh5-), noise is stored (-lh0-) and read twice.
  WriteFile(d / "0.ast", Text(20000, 1));
  WriteFile(d / "1.ast", RandomBytes(3000, 2));
  const std::string lzh = d / "x.lzh", exe = d / "x.exe";
  ASSERT_EQ(lzh::Run("a " + lzh + " " + d / "*.ast", *MakeSystemFiles(), nullptr), kOk);
  const Bytes archive = ReadFile(lzh);
  const std::vector<std::size_t> starts = MemberStarts(archive, 0);
  ASSERT_EQ(3u, starts.size());
  const std::size_t stub = kSfxStubSize;
  const Damage none;
  const SourceFault twice = SourceFault::kChangedBeforeTheSecondRead, asRead = SourceFault::kDamagedAsRead;
  const Damage flipMiddleOfTheFirstMembersData = [&](Bytes& f) {
    f[f.size() > archive.size() ? stub + (starts[0] + starts[1]) / 2 : (starts[0] + starts[1]) / 2] ^= 0x10;
  };
  const struct {
    const char* what;
    std::string command;
    Damage temporary;
    std::string changedSource;
    Damage change;
    SourceFault fault;
  } cases[] = {
      {"a: a data byte flipped", "a", flipMiddleOfTheFirstMembersData, "", none, twice},
      {"a: the last member lost",
       "a", [&](Bytes& f) { f.erase(f.begin() + std::ptrdiff_t(starts[1]), f.end() - 1); }, "", none, twice},
      {"a: the end mark changed", "a", [](Bytes& f) { f.back() = 0x16; }, "", none, twice},
      {"a: a byte after the end mark", "a", [](Bytes& f) { f.push_back(0); }, "", none, twice},
      {"a: a stored source changed between its two reads",
       "a", none, d / "1.ast", [](Bytes& f) { f[100] ^= 1; }, twice},
      {"s: a byte of the extractor changed", "s", [](Bytes& f) { f[kSfxStubSize / 2] ^= 0x01; }, "", none, twice},
      {"s: a data byte flipped", "s", flipMiddleOfTheFirstMembersData, "", none, twice},
      {"s: the last member lost", "s",
       [&](Bytes& f) { f.erase(f.begin() + std::ptrdiff_t(stub + starts[1]), f.end() - 1); }, "", none, twice},
      {"s: a byte after the end mark", "s", [](Bytes& f) { f.push_back(0); }, "", none, twice},
      // s reads its archive once: a damaged copy must fail the check of what it wrote.
      {"s: the archive's data damaged as it is read", "s", none, lzh,
       [&](Bytes& f) { f[(starts[0] + starts[1]) / 2] ^= 0x10; }, asRead},
      {"s: the archive's end mark damaged as it is read", "s", none, lzh,
       [](Bytes& f) { f.back() = 0x16; }, asRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The sources as they were, and an old archive and program in the folder.
    WriteFile(d / "1.ast", RandomBytes(3000, 2));
    WriteFile(lzh, archive);
    const Bytes oldLzh = {'o', 'l', 'd'};
    const Bytes oldExe = {'M', 'Z', 'o', 'l', 'd'};
    const std::string target = c.command == "a" ? d / "new.lzh" : exe;
    WriteFile(target, c.command == "a" ? oldLzh : oldExe);
    auto before = List(d.path());
    std::sort(before.begin(), before.end());
    FaultyFiles files(c.temporary, c.changedSource, c.change, c.fault);
    const std::string line =
        c.command == "a" ? "a " + target + " " + d / "*.ast" : "s -gu1 " + lzh + " " + d.path() + " -grx.exe";
    std::string message;
    EXPECT_NE(kOk, lzh::Run(line, files, &message));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(ReadFile(target) == (c.command == "a" ? oldLzh : oldExe)) << "the old target was replaced";
    auto after = List(d.path());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << "a temporary file was left";
  }

  // The control: the same file access without a fault replaces both targets.
  WriteFile(d / "1.ast", RandomBytes(3000, 2));
  WriteFile(lzh, archive);
  FaultyFiles clean(none, "", none);
  ASSERT_EQ(kOk, lzh::Run("a " + d / "new.lzh " + d / "*.ast", clean, nullptr));
  EXPECT_TRUE(ReadFile(d / "new.lzh") == archive);
  ASSERT_EQ(kOk, lzh::Run("s -gu1 " + lzh + " " + d.path() + " -grx.exe", clean, nullptr));
  EXPECT_EQ(kSfxStubSize + archive.size(), ReadFile(exe).size());
}

}  // namespace
}  // namespace nemuris::lzh
