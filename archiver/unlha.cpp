#include "archiver/unlha.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "archiver/lzh_archive.h"
#include "archiver/sfx_stub.h"

namespace nemuris::lzh {

Result ParseCommandLine(const std::string& text, CommandLine* out) {
  *out = CommandLine();
  std::vector<std::pair<std::string, bool>> words;  // text, had a quoted part
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < n) {
    while (i < n && blank(text[i])) i++;
    if (i >= n) break;
    std::string word;
    const bool quoted = text[i] == '"';  // a word that starts quoted is never a switch
    bool open = false;
    while (i < n && (open || !blank(text[i]))) {
      if (text[i] == '"') {
        open = !open;
      } else {
        word += text[i];
      }
      i++;
    }
    if (open) return kBadCommand;
    words.emplace_back(word, quoted);
  }
  if (words.empty() || words[0].first.size() != 1) return kBadCommand;
  char c = words[0].first[0];
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (c < 'a' || c > 'z') return kBadCommand;
  out->command = c;
  for (std::size_t k = 1; k < words.size(); k++) {
    auto& w = words[k];
    if (!w.second && w.first.size() > 0 && w.first[0] == '-') out->switches.push_back(std::move(w.first));
    else out->args.push_back(std::move(w.first));
  }
  if (out->args.empty()) return kMissingArgument;
  return kOk;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// -1, 0, 1 under the "digits by value, rest without ASCII case" key.
int NaturalCompare(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t i2 = i, j2 = j;
      while (i2 < a.size() && a[i2] == '0') i2++;
      while (j2 < b.size() && b[j2] == '0') j2++;
      std::size_t ie = i2, je = j2;
      while (ie < a.size() && IsDigit(a[ie])) ie++;
      while (je < b.size() && IsDigit(b[je])) je++;
      if (ie - i2 != je - j2) return ie - i2 < je - j2 ? -1 : 1;
      const int c = a.compare(i2, ie - i2, b, j2, je - j2);
      if (c) return c < 0 ? -1 : 1;
      i = ie;
      j = je;
      continue;
    }
    const unsigned char x = std::uint8_t(Lower(a[i])), y = std::uint8_t(Lower(b[j]));
    if (x != y) return x < y ? -1 : 1;
    // A Shift-JIS lead byte takes its trail byte along, so the trail is never read as a digit.
    const bool lead = (x >= 0x81 && x <= 0x9F) || (x >= 0xE0 && x <= 0xFC);
    i++;
    j++;
    if (lead && i < a.size() && j < b.size()) {
      if (a[i] != b[j]) return std::uint8_t(a[i]) < std::uint8_t(b[j]) ? -1 : 1;
      i++;
      j++;
    }
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

void Say(std::string* message, const std::string& line) {
  if (message) *message += line + "\r\n";
}

Result Fail(std::string* message, Result r, const std::string& why) {
  Say(message, why);
  return r;
}

// A temporary output and its removal on every way out that does not put it in place.
class Temporary {
 public:
  Temporary(ArchiveFiles& files, const std::string& target)
      : files_(files), out_(files.CreateTemporary(target, &path_)) {}
  ~Temporary() { Abandon(); }
  OutputFile* out() { return out_.get(); }
  const std::string& path() const { return path_; }
  // Closes the file at size; false when it could not be written.
  bool Close(std::uint64_t size) {
    const bool ok = out_ && out_->Close(size);
    out_.reset();
    return ok;
  }
  void Abandon() {
    out_.reset();  // closed first: Windows removes no open file
    if (!path_.empty()) files_.Remove(path_);
    path_.clear();
  }
  void Kept() { path_.clear(); }

 private:
  ArchiveFiles& files_;
  std::string path_;
  std::unique_ptr<OutputFile> out_;
};

// Takes the members read back and says whether they are the ones the command meant to write.
class MemberCheck : public MemberVisitor {
 public:
  virtual bool Same() const = 0;
};

// A ByteSource that counts and checks (CRC-16) the bytes it passes on.
class CheckedSource : public ByteSource {
 public:
  explicit CheckedSource(ByteSource& in) : in_(in) {}
  long Read(std::uint8_t* buf, std::size_t n) override {
    const long got = in_.Read(buf, n);
    if (got > 0) {
      crc_ = Crc16(buf, std::size_t(got), crc_);
      size_ += std::uint64_t(got);
    }
    return got;
  }
  bool Rewind() override { return false; }  // read once, from the start
  std::uint64_t size() const { return size_; }
  std::uint16_t crc() const { return crc_; }

 private:
  ByteSource& in_;
  std::uint64_t size_ = 0;
  std::uint16_t crc_ = 0;
};

// The bytes a command wrote, as it counted and checked them while writing.
struct Written {
  std::uint64_t size = 0;
  std::uint16_t crc = 0;
};

// Reads the closed temporary back piece by piece: prefix (the extractor) first, then an
// archive that must decode, pass every CRC and hold exactly the members expected (and, with
// exact_end, nothing after its end marker; with whole, the whole file must be the bytes
// written, as counted and checked). Only then does the temporary replace target.
Result CheckAndReplace(ArchiveFiles& files, Temporary& temp, const std::string& target,
                       const unsigned char* prefix, std::size_t prefix_size, MemberCheck& expected,
                       bool exact_end, const Written* whole, std::string* message) {
  std::uint64_t size = 0;
  auto file = files.OpenRead(temp.path(), &size);
  if (!file) return Fail(message, kWriteError, "cannot read back " + temp.path());
  CheckedSource checked(*file);
  BufferedSource in(checked);
  std::vector<std::uint8_t> head(prefix_size);
  std::size_t got = 0;
  while (got < prefix_size) {
    const long r = in.Read(head.data() + got, prefix_size - got);
    if (r <= 0) break;
    got += std::size_t(r);
  }
  if (got != prefix_size || !std::equal(head.begin(), head.end(), prefix))
    return Fail(message, kBadArchive, "check failed: the extractor was not written intact");
  ReadFailure failure;
  const ReadResult r = ReadArchive(in, expected, false, &failure, prefix_size);
  if (r != ReadResult::kOk)
    return Fail(message, kBadArchive, "check failed: " + failure.Describe() + ": " + ReadResultText(r));
  bool same = expected.Same();
  std::uint8_t rest[4096];
  if (same && exact_end) same = in.Read(rest, 1) == 0;
  if (same && whole) {
    long n;
    while ((n = in.Read(rest, sizeof rest)) > 0) {
    }
    same = n == 0 && checked.size() == whole->size && checked.crc() == whole->crc;
  }
  if (!same) return Fail(message, kBadArchive, "check failed: the archive read back differs");
  file.reset();
  if (!files.Replace(temp.path(), target)) return Fail(message, kWriteError, "cannot replace " + target);
  temp.Kept();
  return kOk;
}

// A file named twice (by two patterns, or by a pattern and by its name) is added once, where it
// came first. Found by sorting the paths, not by comparing each with every other: a list of
// thousands of names stays as fast as one pattern.
void DropRepeatedPaths(std::vector<FoundFile>* found) {
  std::vector<std::uint32_t> by_path(found->size());
  for (std::size_t i = 0; i < by_path.size(); i++) by_path[i] = std::uint32_t(i);
  std::sort(by_path.begin(), by_path.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = (*found)[a].path.compare((*found)[b].path);
    return c ? c < 0 : a < b;
  });
  std::vector<bool> repeated(found->size());
  for (std::size_t k = 1; k < by_path.size(); k++)
    repeated[by_path[k]] = (*found)[by_path[k]].path == (*found)[by_path[k - 1]].path;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < found->size(); i++) {
    if (repeated[i]) continue;
    if (kept != i) (*found)[kept] = std::move((*found)[i]);
    kept++;
  }
  found->resize(kept);
}

// Members in name order, files of the same name in the order found. Sorted as indices, not
// as the entries (two strings each, moved at every step of a merge), and not at all when in
// order already (a list of names given so).
void SortByName(std::vector<FoundFile>* found) {
  const auto less = [](const FoundFile& a, const FoundFile& b) { return NameLess(a.name, b.name); };
  if (std::is_sorted(found->begin(), found->end(), less)) return;
  std::vector<std::uint32_t> order(found->size());
  for (std::size_t i = 0; i < order.size(); i++) order[i] = std::uint32_t(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return less((*found)[a], (*found)[b]); });
  std::vector<FoundFile> sorted;
  sorted.reserve(found->size());
  for (const std::uint32_t i : order) sorted.push_back(std::move((*found)[i]));
  found->swap(sorted);
}

Result Add(const CommandLine& cl, ArchiveFiles& files, std::string* message) {
  Lh5Options options;
  for (const auto& s : cl.switches) {
    if (s.size() == 3 && Lower(s[1]) == 'z' && Lower(s[2]) == 'f') {
      options = FastLh5Options();
    } else {
      return Fail(message, kBadSwitch, "unknown switch " + s);
    }
  }
  if (cl.args.size() < 2) return Fail(message, kMissingArgument, "no file pattern");
  std::vector<FoundFile> found;
  for (std::size_t k = 1; k < cl.args.size(); k++) {
    std::vector<FoundFile> one;
    if (!files.Expand(cl.args[k], &one) || one.empty())
      return Fail(message, kNoMatchingFile, "no file matches " + cl.args[k]);
    for (auto& f : one) found.push_back(std::move(f));
  }
  DropRepeatedPaths(&found);
  SortByName(&found);
  const std::string& target = cl.args[0];
  Temporary temp(files, target);
  if (!temp.out()) return Fail(message, kWriteError, "cannot write " + target);
  // What the check compares per member, beside its name in found: at 32,767 members the
  // lists a run keeps are the larger part of its memory.
  struct Kept {
    std::uint32_t original, packed;
    std::uint16_t crc;
    bool stored;
  };
  std::vector<Kept> kept;
  kept.reserve(found.size());
  {
    ArchiveWriter writer(*temp.out(), options);
    for (const auto& f : found) {
      std::uint64_t size = 0;
      auto in = files.OpenRead(f.path, &size);
      if (!in) return Fail(message, kReadError, "cannot read " + f.path);
      if (size > kMaxMemberSize) return Fail(message, kTooLarge, "larger than 2 GiB: " + f.path);
      if (f.name.empty() || f.name.size() > kMaxNameLength)
        return Fail(message, kTooLarge, "name too long: " + f.path);
      WrittenMember w;
      switch (writer.Add(f.name, f.dos_date_time, *in, &w)) {
        case WriteResult::kOk: break;
        case WriteResult::kBadName: return Fail(message, kTooLarge, "name too long: " + f.path);
        case WriteResult::kTooLarge: return Fail(message, kTooLarge, "larger than 2 GiB: " + f.path);
        case WriteResult::kReadError: return Fail(message, kReadError, "cannot read " + f.path);
        case WriteResult::kWriteError: return Fail(message, kWriteError, "cannot write " + target);
      }
      kept.push_back({w.original, w.packed, w.crc, w.method == "-lh0-"});
    }
    if (!writer.End() || !temp.Close(writer.offset()))
      return Fail(message, kWriteError, "cannot write " + target);
  }  // the encoder's buffers go before the check
  class AsWritten : public MemberCheck {
   public:
    AsWritten(const std::vector<FoundFile>& found, const std::vector<Kept>& kept)
        : found_(found), kept_(kept) {}
    void Take(Member&& m) override {
      const std::size_t i = n_++;
      same_ = same_ && i < kept_.size() && m.name == found_[i].name &&
              m.method == (kept_[i].stored ? "-lh0-" : "-lh5-") && m.original == kept_[i].original &&
              m.packed == kept_[i].packed && m.crc == kept_[i].crc;
    }
    bool Same() const override { return same_ && n_ == kept_.size(); }

   private:
    const std::vector<FoundFile>& found_;
    const std::vector<Kept>& kept_;
    std::size_t n_ = 0;
    bool same_ = true;
  } expected(found, kept);
  const Result r = CheckAndReplace(files, temp, target, nullptr, 0, expected, true, nullptr, message);
  if (r != kOk || !message) return r;
  // The report, one line per member, only for a caller that takes it (1.5 MB at 32,767 members).
  std::size_t length = message->size();
  for (const auto& f : found) length += f.name.size() + 28;
  message->reserve(length);
  for (std::size_t i = 0; i < found.size(); i++) {
    *message += found[i].name;
    *message += "  " + std::to_string(kept[i].original) + " -> " +
                std::to_string(kept[i].packed + 24 + found[i].name.size()) + "\r\n";
  }
  return kOk;
}

// True when a -gr name holds a folder or a drive ('\\', '/', ':'), or is one ("." or ".."). The
// name is code-page bytes: a Shift-JIS trail byte may be 0x5C and is skipped with its lead byte.
bool HoldsPath(const std::string& name) {
  if (name == "." || name == "..") return true;
  for (std::size_t i = 0; i < name.size(); i++) {
    const unsigned char b = std::uint8_t(name[i]);
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      i++;
      continue;
    }
    if (b == '\\' || b == '/' || b == ':') return true;
  }
  return false;
}

// Copies all of in to out, counting and checking what it copies into *copied. kOk, kReadError
// or kWriteError.
Result CopyAll(ByteSource& in, ByteSink& out, Written* copied) {
  std::vector<std::uint8_t> buf(64 * 1024);
  for (;;) {
    const long got = in.Read(buf.data(), buf.size());
    if (got < 0) return kReadError;
    if (got == 0) return kOk;
    if (!out.Write(buf.data(), std::size_t(got))) return kWriteError;
    copied->crc = Crc16(buf.data(), std::size_t(got), copied->crc);
    copied->size += std::uint64_t(got);
  }
}

// The members of an extractor's archive as the check reads them, for the report.
class Listed : public MemberCheck {
 public:
  explicit Listed(std::string* report) : report_(report) {}
  void Take(Member&& m) override {
    if (report_) *report_ += m.name + "  " + std::to_string(m.original) + "\r\n";
  }
  bool Same() const override { return true; }  // the bytes themselves are compared

 private:
  std::string* report_;
};

Result MakeSfx(const CommandLine& cl, ArchiveFiles& files, std::string* message) {
  std::string name;
  for (const auto& s : cl.switches) {
    if (s.size() >= 3 && Lower(s[1]) == 'g' && Lower(s[2]) == 'r') {
      name = s.substr(3);
    } else if (s.size() == 4 && Lower(s[1]) == 'g' && Lower(s[2]) == 'u' && s[3] == '1') {
      // the DOS 16-bit extractor, the only one there is
    } else {
      return Fail(message, kBadSwitch, "unknown switch " + s);
    }
  }
  if (name.empty()) return Fail(message, kMissingArgument, "no -gr output name");
  if (HoldsPath(name)) return Fail(message, kBadSwitch, "-gr takes a file name without a folder: " + name);
  if (cl.args.size() != 2)
    return Fail(message, kMissingArgument, cl.args.size() < 2 ? "no output folder" : "too many arguments");
  const std::string& archive = cl.args[0];
  std::uint64_t size = 0;
  auto file = files.OpenRead(archive, &size);
  if (!file) return Fail(message, kReadError, "cannot read " + archive);
  // The archive is copied as it is, counted and checked on the way; the check of the output
  // then decodes every member once and finds the very bytes copied, which proves the input
  // sound too. Only when that check fails is the input decoded on its own, to say which of
  // the two is damaged.
  const std::string target = files.Join(cl.args[1], name);
  Temporary temp(files, target);
  if (!temp.out()) return Fail(message, kWriteError, "cannot write " + target);
  if (!temp.out()->Write(kSfxStub, kSfxStubSize)) return Fail(message, kWriteError, "cannot write " + target);
  Written copied;
  copied.crc = Crc16(kSfxStub, kSfxStubSize);
  copied.size = kSfxStubSize;
  switch (CopyAll(*file, *temp.out(), &copied)) {
    case kOk: break;
    case kReadError: return Fail(message, kReadError, "cannot read " + archive);
    default: return Fail(message, kWriteError, "cannot write " + target);
  }
  file.reset();
  if (!temp.Close(copied.size)) return Fail(message, kWriteError, "cannot write " + target);
  std::string report, why;
  Listed listed(message ? &report : nullptr);
  const Result r = CheckAndReplace(files, temp, target, kSfxStub, kSfxStubSize, listed, false,
                                   &copied, &why);
  if (r == kOk) {
    if (message) *message += report;
    return kOk;
  }
  if (r == kBadArchive) {
    temp.Abandon();
    auto again = files.OpenRead(archive, &size);
    if (!again) return Fail(message, kReadError, "cannot read " + archive);
    BufferedSource src(*again);
    Listed none(nullptr);
    ReadFailure failure;
    const ReadResult rr = ReadArchive(src, none, false, &failure);
    if (rr == ReadResult::kReadError) return Fail(message, kReadError, "cannot read " + archive);
    if (rr != ReadResult::kOk)
      return Fail(message, kBadArchive, archive + ": " + failure.Describe() + ": " + ReadResultText(rr));
  }
  if (message) *message += why;
  return r;
}

Result Test(const CommandLine& cl, ArchiveFiles& files, std::string* message) {
  if (!cl.switches.empty()) return Fail(message, kBadSwitch, "unknown switch " + cl.switches[0]);
  if (cl.args.size() != 1) return Fail(message, kMissingArgument, "too many arguments");
  std::uint64_t size = 0;
  auto file = files.OpenRead(cl.args[0], &size);
  if (!file) return Fail(message, kReadError, "cannot read " + cl.args[0]);
  auto in = std::make_unique<BufferedSource>(*file);
  // A self-extractor holds the archive after its MZ image.
  std::uint8_t head[32];
  std::size_t got = 0;
  while (got < sizeof head) {
    const long r = in->Read(head + got, sizeof head - got);
    if (r < 0) return Fail(message, kReadError, "cannot read " + cl.args[0]);
    if (r == 0) break;
    got += std::size_t(r);
  }
  std::size_t offset = 0;
  if (got == sizeof head && head[0] == 'M' && head[1] == 'Z') {
    const unsigned last = head[2] | head[3] << 8, pages = head[4] | head[5] << 8;
    offset = std::size_t(pages) * 512 - (last ? 512 - last : 0);
  }
  if (!in->Rewind()) return Fail(message, kReadError, "cannot read " + cl.args[0]);
  std::vector<std::uint8_t> skip(4096);
  for (std::size_t left = offset; left > 0;) {
    const long r = in->Read(skip.data(), std::min(left, skip.size()));
    if (r < 0) return Fail(message, kReadError, "cannot read " + cl.args[0]);
    if (r == 0) return Fail(message, kBadArchive, "the extractor is cut short: archive truncated");
    left -= std::size_t(r);
  }
  std::vector<Member> members;
  ReadFailure failure;
  const ReadResult rr = ReadArchive(*in, &members, false, &failure, offset);
  if (rr == ReadResult::kReadError) return Fail(message, kReadError, "cannot read " + cl.args[0]);
  if (rr != ReadResult::kOk)
    return Fail(message, kBadArchive, failure.Describe() + ": " + ReadResultText(rr));
  for (const auto& m : members)
    Say(message, m.name + "  " + m.method + "  " + std::to_string(m.original) + "  OK");
  return kOk;
}

}  // namespace

bool NameLess(const std::string& a, const std::string& b) {
  const int c = NaturalCompare(a, b);
  if (c) return c < 0;
  return a < b;
}

Result Run(const std::string& text, ArchiveFiles& files, std::string* message) {
  CommandLine cl;
  const Result p = ParseCommandLine(text, &cl);
  if (p == kBadCommand) return Fail(message, p, "bad command line");
  if (cl.command != 'a' && cl.command != 's' && cl.command != 't')
    return Fail(message, kBadCommand, std::string("unknown command ") + cl.command);
  if (p != kOk) return Fail(message, p, "no archive given");
  switch (cl.command) {
    case 'a': return Add(cl, files, message);
    case 's': return MakeSfx(cl, files, message);
    default: return Test(cl, files, message);
  }
}

}  // namespace nemuris::lzh
