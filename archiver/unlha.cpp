#include "archiver/unlha.h"

#include <algorithm>
#include <cstring>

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
    const auto& w = words[k];
    if (!w.second && w.first.size() > 0 && w.first[0] == '-') out->switches.push_back(w.first);
    else out->args.push_back(w.first);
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

// Writes image under a temporary name, reads it back, checks the archive at offset, and
// only then puts it in place of target.
Result WriteChecked(ArchiveFiles& files, const std::string& target,
                    const std::vector<std::uint8_t>& image, std::size_t offset,
                    std::string* message) {
  std::string temp;
  if (!files.WriteTemporary(target, image, &temp))
    return Fail(message, kWriteError, "cannot write " + target);
  std::vector<std::uint8_t> back;
  std::vector<Member> members;
  std::string bad;
  if (!files.ReadAll(temp, &back) || back != image) {
    files.Remove(temp);
    return Fail(message, kWriteError, "cannot read back " + temp);
  }
  const ReadResult r = ReadArchive(back.data(), back.size(), offset, &members, false, &bad);
  if (r != ReadResult::kOk) {
    files.Remove(temp);
    return Fail(message, kBadArchive, "check failed: " + bad + ": " + ReadResultText(r));
  }
  if (!files.Replace(temp, target)) {
    files.Remove(temp);
    return Fail(message, kWriteError, "cannot replace " + target);
  }
  return kOk;
}

Result Add(const CommandLine& cl, ArchiveFiles& files, std::string* message) {
  if (!cl.switches.empty()) return Fail(message, kBadSwitch, "unknown switch " + cl.switches[0]);
  if (cl.args.size() < 2) return Fail(message, kMissingArgument, "no file pattern");
  std::vector<FoundFile> found;
  for (std::size_t k = 1; k < cl.args.size(); k++) {
    std::vector<FoundFile> one;
    if (!files.Expand(cl.args[k], &one) || one.empty())
      return Fail(message, kNoMatchingFile, "no file matches " + cl.args[k]);
    for (auto& f : one) {
      const bool dup = std::any_of(found.begin(), found.end(),
                                   [&](const FoundFile& g) { return g.path == f.path; });
      if (!dup) found.push_back(std::move(f));
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    return NameLess(a.name, b.name);
  });
  std::vector<std::uint8_t> archive;
  std::string report;
  for (const auto& f : found) {
    std::vector<std::uint8_t> data;
    if (!files.ReadAll(f.path, &data)) return Fail(message, kReadError, "cannot read " + f.path);
    MemberSource m;
    m.name = f.name;
    m.data = data.data();
    m.size = data.size();
    m.dos_date_time = f.dos_date_time;
    const std::size_t before = archive.size();
    if (!AppendMember(archive, m)) return Fail(message, kTooLarge, "cannot store " + f.path);
    report += f.name + "  " + std::to_string(data.size()) + " -> " +
              std::to_string(archive.size() - before) + "\r\n";
  }
  AppendEnd(archive);
  const Result r = WriteChecked(files, cl.args[0], archive, 0, message);
  if (r == kOk && message) *message += report;
  return r;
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
  std::vector<std::uint8_t> archive;
  if (!files.ReadAll(cl.args[0], &archive)) return Fail(message, kReadError, "cannot read " + cl.args[0]);
  std::vector<Member> members;
  std::string bad;
  const ReadResult rr = ReadArchive(archive.data(), archive.size(), 0, &members, false, &bad);
  if (rr != ReadResult::kOk)
    return Fail(message, kBadArchive, cl.args[0] + ": " + bad + ": " + ReadResultText(rr));
  std::vector<std::uint8_t> image(kSfxStub, kSfxStub + kSfxStubSize);
  image.insert(image.end(), archive.begin(), archive.end());
  const std::string target = files.Join(cl.args[1], name);
  const Result r = WriteChecked(files, target, image, kSfxStubSize, message);
  if (r == kOk) {
    for (const auto& m : members) Say(message, m.name + "  " + std::to_string(m.original));
  }
  return r;
}

Result Test(const CommandLine& cl, ArchiveFiles& files, std::string* message) {
  if (!cl.switches.empty()) return Fail(message, kBadSwitch, "unknown switch " + cl.switches[0]);
  if (cl.args.size() != 1) return Fail(message, kMissingArgument, "too many arguments");
  std::vector<std::uint8_t> image;
  if (!files.ReadAll(cl.args[0], &image)) return Fail(message, kReadError, "cannot read " + cl.args[0]);
  // A self-extractor holds the archive after its MZ image.
  std::size_t offset = 0;
  if (image.size() >= 32 && image[0] == 'M' && image[1] == 'Z') {
    const unsigned last = image[2] | image[3] << 8, pages = image[4] | image[5] << 8;
    offset = std::size_t(pages) * 512 - (last ? 512 - last : 0);
  }
  std::vector<Member> members;
  std::string bad;
  const ReadResult rr = ReadArchive(image.data(), image.size(), offset, &members, false, &bad);
  if (rr != ReadResult::kOk) return Fail(message, kBadArchive, bad + ": " + ReadResultText(rr));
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
