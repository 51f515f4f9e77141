// Reads the built Nemuris.hlp back with a reader of its own, written from the published
// description of the WinHelp format (helpdeco's helpfile.txt), and checks it against the help
// sources: every topic and title in order, the contents topic first, every line of text in a
// record a viewer reads, every jump resolving to a topic start through |CONTEXT, the browse
// sequence, the keyword index in the viewer's order and its keyword map, and the Japanese character set that the
// viewer takes from |SYSTEM.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Little-endian reads that never run past the data.
struct View {
  const uint8_t* p;
  size_t n;
  uint32_t U8(size_t at) const { Need(at, 1); return p[at]; }
  uint32_t U16(size_t at) const { Need(at, 2); return p[at] | p[at + 1] << 8; }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  std::string Z(size_t at) const {
    std::string s;
    for (;; ++at) {
      Need(at, 1);
      if (!p[at]) return s;
      s += static_cast<char>(p[at]);
    }
  }
  void Need(size_t at, size_t k) const {
    if (at + k > n) throw Fault("read past the end of a structure");
  }
  View Sub(size_t at, size_t k) const { Need(at, k); return {p + at, k}; }
};

std::string ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw Fault("no CP932 converter");
  std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw Fault("not convertible to CP932: " + utf8);
  out.resize(out.size() - ol);
  return out;
}

// The viewer's hash of a context id, from the character table of the format description.
int32_t ContextHash(const std::string& id) {
  uint32_t h = 0;
  for (unsigned char c : id) {
    uint32_t v;
    if (c >= '1' && c <= '9') v = c - '0';
    else if (c == '0') v = 10;
    else if (c == '.') v = 12;
    else if (c == '_') v = 13;
    else if (c >= 'A' && c <= 'Z') v = c - 'A' + 0x11;
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 0x11;
    else throw Fault("a context id character outside 0-9 A-Z a-z . _");
    h = h * 43 + v;
  }
  return static_cast<int32_t>(h);
}

// How the viewer compares keywords of a Japanese (character set 128) file: Shift-JIS character
// by character, a double-byte character by its whole code and never case-folded, a single-byte
// letter without case; a keyword that begins another comes first.
bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
int CompareKeywords(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  auto next = [](const std::string& s, size_t& at) -> unsigned {
    const unsigned char c = static_cast<unsigned char>(s[at++]);
    if (LeadByte(c) && at < s.size()) return c << 8 | static_cast<unsigned char>(s[at++]);
    return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  };
  while (i < a.size() && j < b.size()) {
    const unsigned x = next(a, i), y = next(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  return (i < a.size()) - (j < b.size());
}

// A B+ tree: header after the FILEHEADER, pages of PageSize; leaf pages are linked.
class BTree {
 public:
  explicit BTree(View file) : v_(file) {
    if (v_.U16(0) != 0x293B) throw Fault("bad B+ tree magic");
    pageSize_ = v_.U16(4);
    root_ = v_.U16(26);
    pages_ = v_.U16(30);
    levels_ = v_.U16(32);
    entries_ = v_.U32(34);
    v_.Need(38, size_t(pages_) * pageSize_);
  }
  uint32_t entries() const { return entries_; }
  // Every leaf entry in order; `size` tells the length of an entry at a position.
  void Leaves(const std::function<size_t(View page, size_t at)>& visit) const {
    unsigned page = root_;
    for (unsigned l = 1; l < levels_; ++l) page = Page(page).U16(4);  // PreviousPage: leftmost
    uint32_t seen = 0;
    std::set<unsigned> pagesSeen;
    while (page != 0xFFFF) {
      if (!pagesSeen.insert(page).second) throw Fault("leaf pages form a loop");
      View pg = Page(page);
      size_t at = 8;
      for (unsigned i = 0; i < pg.U16(2); ++i) at += visit(pg, at), ++seen;
      page = pg.U16(6);
    }
    if (seen != entries_) throw Fault("the leaf pages hold another number of entries than the header");
  }
  View LeafAt(unsigned n) const { return Page(n); }
  // The leaf pages in their linked order: the number of the first entry on each, and its page.
  std::vector<std::pair<uint32_t, unsigned>> LeafPages() const {
    unsigned page = root_;
    for (unsigned l = 1; l < levels_; ++l) page = Page(page).U16(4);
    std::vector<std::pair<uint32_t, unsigned>> out;
    uint32_t first = 0;
    for (; page != 0xFFFF && out.size() <= pages_; page = Page(page).U16(6)) {
      out.push_back({first, page});
      first += Page(page).U16(2);
    }
    return out;
  }
  // Walks the index pages down to the leaf that may hold `key` (keys compared by `less`).
  template <class KeyAt, class Less, class Key>
  View FindLeaf(const Key& key, KeyAt keyAt, Less less) const {
    unsigned page = root_;
    for (unsigned l = 1; l < levels_; ++l) {
      View pg = Page(page);
      unsigned next = pg.U16(4);
      size_t at = 6;
      for (unsigned i = 0; i < pg.U16(2); ++i) {
        size_t len;
        const Key k = keyAt(pg, at, &len);
        if (less(key, k)) break;
        next = pg.U16(at + len);
        at += len + 2;
      }
      page = next;
    }
    return Page(page);
  }

 private:
  View Page(unsigned n) const {
    if (n >= pages_) throw Fault("page number out of range");
    return v_.Sub(38 + size_t(n) * pageSize_, pageSize_);
  }
  View v_;
  unsigned pageSize_, root_, pages_, levels_;
  uint32_t entries_;
};

struct TopicSeen {
  std::string title;
  uint32_t offset;
  uint32_t browseBack, browseForward;
  uint32_t number, scroll, nextTopic;
  uint32_t headerPos, firstRecordPos = 0xFFFFFFFF;
  std::string text;  // the strings of its records as a viewer reads them, run together
};

class HelpFile {
 public:
  explicit HelpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Fault("cannot open " + path);
    data_.assign(std::istreambuf_iterator<char>(in), {});
    View all{data_.data(), data_.size()};
    if (all.U32(0) != 0x00035F3F) throw Fault("not a help file");
    if (all.U32(12) != data_.size()) throw Fault("the header's file size is wrong");
    BTree dir(Internal(all.U32(4)));
    dir.Leaves([&](View pg, size_t at) {
      const std::string name = pg.Z(at);
      files_[name] = pg.U32(at + name.size() + 1);
      return name.size() + 5;
    });
  }
  bool Has(const std::string& name) const { return files_.count(name) > 0; }
  View File(const std::string& name) const {
    auto it = files_.find(name);
    if (it == files_.end()) throw Fault("no internal file " + name);
    return Internal(it->second);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (auto& [k, _] : files_) v.push_back(k);
    return v;
  }

 private:
  View Internal(uint32_t at) const {
    View all{data_.data(), data_.size()};
    const uint32_t reserved = all.U32(at), used = all.U32(at + 4);
    if (used + 9 > reserved) throw Fault("an internal file uses more than it reserves");
    all.Need(at, reserved);
    return all.Sub(at + 9, used);
  }
  Bytes data_;
  std::map<std::string, uint32_t> files_;
};

// The parts of a compiled help file the checks below look at.
struct Parsed {
  unsigned minor = 0;
  std::string title;
  std::optional<uint32_t> contents;
  std::optional<unsigned> charset, defaultFontCharset;
  std::vector<std::string> faces;
  std::vector<TopicSeen> topics;
  std::vector<std::pair<size_t, int32_t>> jumps;  // topic index, target hash
  std::map<int32_t, uint32_t> context;
  std::map<std::string, std::vector<uint32_t>> keywords;
  std::vector<std::string> keywordOrder;  // as the leaf pages hold them
  // The keyword tree's leaf pages (the number of the first keyword on each, the page) and what
  // |KWMAP says of them.
  std::vector<std::pair<uint32_t, unsigned>> keywordLeaves, keywordMap;
  std::pair<size_t, size_t> keywordMapSize;  // its length, and the length its count gives
  std::function<std::optional<uint32_t>(int32_t)> lookup;
  // What typing `text` in the index selects: the first keyword not before it.
  std::function<std::optional<std::string>(const std::string&)> findKeyword;
};

// LZ77 as described: a flag byte, low bit first; a set bit is a 12-bit distance, 4-bit length.
Bytes Lz77(View in) {
  Bytes out;
  size_t i = 0;
  while (i < in.n) {
    const uint8_t flags = in.p[i++];
    for (int b = 0; b < 8 && i < in.n; ++b) {
      if (flags & (1 << b)) {
        const uint32_t w = in.U16(i);
        i += 2;
        const size_t dist = (w & 0x0FFF) + 1, len = (w >> 12) + 3;
        if (dist > out.size()) throw Fault("LZ77 reference before the start");
        for (size_t k = 0; k < len; ++k) out.push_back(out[out.size() - dist]);
      } else {
        out.push_back(in.p[i++]);
      }
    }
  }
  return out;
}

unsigned CUShort(View v, size_t& at) {
  const unsigned b = v.U8(at);
  if (b & 1) { const unsigned w = v.U16(at); at += 2; return w / 2; }
  at += 1;
  return b / 2;
}
int CShort(View v, size_t& at) {
  const unsigned b = v.U8(at);
  if (b & 1) { const int w = v.U16(at); at += 2; return w / 2 - 16384; }
  at += 1;
  return int(b / 2) - 64;
}
long CLong(View v, size_t& at) {
  const unsigned w = v.U16(at);
  if (w & 1) { const long d = v.U32(at); at += 4; return d / 2 - 67108864L; }
  at += 2;
  return long(w / 2) - 16384;
}

// Reads a display record's LinkData1 after its TopicSize/TopicLength; returns the jump hashes
// and appends the record's strings to `text`.
std::vector<int32_t> ReadFormatting(View d1, size_t at, View d2, std::string& text) {
  std::vector<int32_t> jumps;
  at += 4;  // unknown byte, biased byte, id
  const unsigned bits = d1.U16(at);
  at += 2;
  if (bits & 0x0001) CLong(d1, at);
  for (unsigned flag : {0x0002u, 0x0004u, 0x0008u, 0x0010u, 0x0020u, 0x0040u}) {
    if (bits & flag) CShort(d1, at);
  }
  if (bits & 0x0100) at += 3;
  if (bits & 0x0200) {
    const int tabs = CShort(d1, at);
    for (int t = 0; t < tabs; ++t)
      if (CUShort(d1, at) & 0x4000) CUShort(d1, at);
  }
  // Strings of LinkData2 alternate with the commands of LinkData1.
  size_t used = 0;
  for (;;) {
    const std::string s = d2.Z(used);
    used += s.size() + 1;
    text += s;
    const unsigned cmd = d1.U8(at++);
    if (cmd == 0xFF) break;
    switch (cmd) {
      case 0x80: at += 2; break;
      case 0x81: case 0x82: case 0x83: case 0x89: case 0x8B: case 0x8C: break;
      case 0xE2: case 0xE3: case 0xE6: case 0xE7: jumps.push_back(d1.I32(at)); at += 4; break;
      default: throw Fault("a formatting command this help file should not use: " + std::to_string(cmd));
    }
  }
  if (at != d1.n) throw Fault("formatting commands do not end where LinkData1 ends");
  if (used != d2.n) throw Fault("text strings do not end where LinkData2 ends");
  return jumps;
}

Parsed Parse(const HelpFile& f) {
  Parsed r;
  // |SYSTEM
  View sys = f.File("|SYSTEM");
  if (sys.U16(0) != 0x036C || sys.U16(4) != 1) throw Fault("bad |SYSTEM header");
  r.minor = sys.U16(2);
  const unsigned flags = sys.U16(10);
  for (size_t at = 12; at + 4 <= sys.n;) {
    const unsigned type = sys.U16(at), size = sys.U16(at + 2);
    View d = sys.Sub(at + 4, size);
    if (type == 1) r.title = d.Z(0);
    if (type == 3) r.contents = d.U32(0);
    if (type == 11) r.charset = d.U8(0);
    if (type == 12) r.defaultFontCharset = d.U8(1);
    at += 4 + size;
  }
  const bool compressed = r.minor > 16 && (flags == 4 || flags == 8);
  const size_t blockSize = r.minor <= 16 || flags == 8 ? 2048 : 4096;
  const size_t decompressSize = compressed ? 16384 : blockSize - 12;
  // |FONT
  View font = f.File("|FONT");
  const unsigned faces = font.U16(0), faceOff = font.U16(4), descOff = font.U16(6);
  const unsigned faceLen = (descOff - faceOff) / faces;
  for (unsigned i = 0; i < faces; ++i) {
    std::string s(reinterpret_cast<const char*>(font.p) + faceOff + i * faceLen, faceLen);
    r.faces.push_back(s.substr(0, s.find('\0')));
  }
  // |TOPIC: blocks, decompressed, then the chain of TOPICLINKs from TOPICPOS 12.
  View topic = f.File("|TOPIC");
  std::vector<Bytes> blocks;
  for (size_t at = 0; at < topic.n; at += blockSize) {
    View raw = topic.Sub(at + 12, std::min(blockSize, topic.n - at) - 12);
    blocks.push_back(compressed ? Lz77(raw) : Bytes(raw.p, raw.p + raw.n));
    // "Do not decompress to more than DecompressSize bytes": what follows is fill.
    if (blocks.back().size() > decompressSize) blocks.back().resize(decompressSize);
  }
  uint32_t pos = 12, chars = 0, previousLink = 0xFFFFFFFF;
  size_t lastBlock = SIZE_MAX;
  std::set<uint32_t> visited;
  // What each topic block's header should say: its first link, the last link before it, the
  // last topic header before it (a viewer that lands in a block finds its way from these).
  std::vector<std::array<uint32_t, 3>> expectedHeaders(blocks.size(), {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  uint32_t lastHeader = 0xFFFFFFFF;
  while (pos != 0xFFFFFFFF && pos != 0) {
    if (!visited.insert(pos).second) throw Fault("the topic links form a loop");
    const size_t block = (pos - 12) / decompressSize, off = (pos - 12) % decompressSize;
    if (block >= blocks.size()) throw Fault("a TOPICPOS points past the topic blocks");
    View b{blocks[block].data(), blocks[block].size()};
    if (block != lastBlock) {
      if (lastBlock != SIZE_MAX && block != lastBlock + 1) throw Fault("the links skip a topic block");
      expectedHeaders[block] = {previousLink, pos, lastHeader};
      chars = 0, lastBlock = block;
    }
    const uint32_t size = b.U32(off), len2 = b.U32(off + 4), next = b.U32(off + 12), len1 = b.U32(off + 16);
    if (b.U32(off + 8) != previousLink) throw Fault("a link's PrevBlock is not the link before it");
    // "The last TOPICLINK does not contain any usable data": a viewer stops before it.
    if (next == 0xFFFFFFFF || next == 0) break;
    const unsigned type = b.U8(off + 20);
    if (len2 != size - len1) throw Fault("LinkData2 is not stored plainly");
    View d1 = b.Sub(off + 21, len1 - 21), d2 = b.Sub(off + len1, len2);
    if (type == 2) {
      TopicSeen t;
      t.title = d2.Z(0);
      t.browseBack = d1.U32(4);
      t.browseForward = d1.U32(8);
      t.offset = uint32_t(block) * 0x8000 + chars;
      t.number = d1.U32(12);
      t.scroll = d1.U32(20);
      t.nextTopic = d1.U32(24);
      t.headerPos = pos;
      r.topics.push_back(t);
      lastHeader = pos;
    } else if (type == 0x20) {
      if (r.topics.empty()) throw Fault("text before the first topic header");
      if (r.topics.back().firstRecordPos == 0xFFFFFFFF) r.topics.back().firstRecordPos = pos;
      size_t at = 0;
      CLong(d1, at);
      chars += CUShort(d1, at);
      for (int32_t h : ReadFormatting(d1, at, d2, r.topics.back().text)) r.jumps.emplace_back(r.topics.size() - 1, h);
    } else {
      throw Fault("an unexpected record type " + std::to_string(type));
    }
    previousLink = pos;
    pos = next;
  }
  if (lastBlock + 1 != blocks.size()) throw Fault("a topic block holds no link");
  for (size_t b = 0; b < blocks.size(); ++b) {
    const size_t at = b * blockSize;
    const std::array<uint32_t, 3> got = {topic.U32(at), topic.U32(at + 4), topic.U32(at + 8)};
    if (got != expectedHeaders[b]) throw Fault("topic block " + std::to_string(b) + " has a wrong header");
  }
  for (size_t i = 0; i < r.topics.size(); ++i) {
    const TopicSeen& t = r.topics[i];
    if (t.number != i) throw Fault("topic numbers out of order");
    if (t.scroll != t.firstRecordPos) throw Fault("a topic's scrolling region does not start at its text");
    const uint32_t nextHeader = i + 1 < r.topics.size() ? r.topics[i + 1].headerPos : 0xFFFFFFFF;
    if (t.nextTopic != nextHeader) throw Fault("a topic's NextTopic is not the next topic header");
  }
  // |CONTEXT: all entries, and a real search through the index pages.
  auto ctx = std::make_shared<BTree>(f.File("|CONTEXT"));
  int32_t previous = INT32_MIN;
  bool first = true;
  ctx->Leaves([&](View pg, size_t at) {
    const int32_t h = pg.I32(at);
    if (!first && h <= previous) throw Fault("|CONTEXT is not sorted by signed hash");
    first = false;
    previous = h;
    r.context[h] = pg.U32(at + 4);
    return size_t(8);
  });
  r.lookup = [ctx](int32_t key) -> std::optional<uint32_t> {
    View leaf = ctx->FindLeaf(
        key, [](View pg, size_t at, size_t* len) { *len = 4; return pg.I32(at); },
        [](int32_t a, int32_t b) { return a < b; });
    for (unsigned i = 0; i < leaf.U16(2); ++i)
      if (leaf.I32(8 + i * 8) == key) return leaf.U32(12 + i * 8);
    return std::nullopt;
  };
  // |KWBTREE and |KWDATA
  if (f.Has("|KWBTREE")) {
    View data = f.File("|KWDATA");
    auto kw = std::make_shared<BTree>(f.File("|KWBTREE"));
    kw->Leaves([&](View pg, size_t at) {
      const std::string word = pg.Z(at);
      const unsigned count = pg.U16(at + word.size() + 1);
      const uint32_t where = pg.U32(at + word.size() + 3);
      for (unsigned i = 0; i < count; ++i) r.keywords[word].push_back(data.U32(where + 4 * i));
      r.keywordOrder.push_back(word);
      return word.size() + 7;
    });
    r.keywordLeaves = kw->LeafPages();
    // |KWMAP: a count, then for each leaf page the number of its first keyword and the page.
    if (f.Has("|KWMAP")) {
      View map = f.File("|KWMAP");
      const unsigned n = map.U16(0);
      r.keywordMapSize = {map.n, 2 + 6 * size_t(n)};
      if (map.n == 2 + 6 * size_t(n)) {
        for (unsigned i = 0; i < n; ++i) r.keywordMap.push_back({map.U32(2 + 6 * i), map.U16(6 + 6 * i)});
      }
    }
    r.findKeyword = [kw](const std::string& text) -> std::optional<std::string> {
      View leaf = kw->FindLeaf(
          text,
          [](View pg, size_t at, size_t* len) { const std::string k = pg.Z(at); *len = k.size() + 1; return k; },
          [](const std::string& a, const std::string& b) { return CompareKeywords(a, b) < 0; });
      // The index page leads to the leaf of the last keyword not after the text; what is typed
      // selects the first keyword not before it, which may open the next leaf.
      for (;;) {
        size_t at = 8;
        for (unsigned i = 0; i < leaf.U16(2); ++i) {
          const std::string word = leaf.Z(at);
          if (CompareKeywords(word, text) >= 0) return word;
          at += word.size() + 7;
        }
        if (leaf.U16(6) == 0xFFFF) return std::nullopt;
        leaf = kw->LeafAt(leaf.U16(6));
      }
    };
  }
  return r;
}

struct Source {
  std::string id, title;  // title in CP932
  std::string titleUtf8;
  std::vector<std::string> keywords;
  std::vector<std::string> jumps;
  std::vector<std::pair<int, std::string>> lines;  // line number, the text shown (UTF-8, jumps unresolved)
};

// What a source line shows: without its paragraph mark, bold marks and the jump brackets; a
// bullet shows "・", a number an ideographic space after it. A jump that names no text ([[id]])
// is left for the caller, who knows the titles.
std::string ShownText(std::string line) {
  line.erase(line.find_last_not_of(" \t\r") + 1);
  if (line.rfind("    ", 0) == 0) return line.substr(4);
  line.erase(0, line.find_first_not_of(" \t"));
  static const std::regex numbered("^([0-9]+)\\. ");
  std::smatch m;
  if (line.rfind("## ", 0) == 0) line = line.substr(3);
  else if (line.rfind("* ", 0) == 0) line = "・" + line.substr(2);
  else if (std::regex_search(line, m, numbered)) line = m[1].str() + ".\u3000" + m.suffix().str();
  static const std::regex jumpStart("\\[\\[[a-z0-9_]+\\|");
  line = std::regex_replace(line, jumpStart, "");
  for (const char* mark : {"]]", "**"})
    for (size_t at; (at = line.find(mark)) != std::string::npos;) line.erase(at, 2);
  return line;
}

std::vector<Source> ReadSources(const std::string& dir) {
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<Source> out;
  for (auto& p : files) {
    std::ifstream in(p);
    Source s;
    const std::string name = p.filename().string();
    s.id = name.substr(3, name.size() - 7);
    std::string line;
    std::getline(in, line);
    s.titleUtf8 = line.substr(2);
    s.title = ToCp932(s.titleUtf8);
    bool head = true;
    int no = 1;
    while (std::getline(in, line)) {
      ++no;
      if (head && line.rfind("K:", 0) == 0) {
        std::stringstream ks(line.substr(2));
        std::string k;
        while (std::getline(ks, k, ';')) {
          k.erase(0, k.find_first_not_of(' '));
          k.erase(k.find_last_not_of(' ') + 1);
          if (!k.empty()) s.keywords.push_back(ToCp932(k));
        }
        continue;
      }
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      head = false;
      s.lines.emplace_back(no, line);
      for (size_t at = line.find("[["); at != std::string::npos; at = line.find("[[", at + 2)) {
        const size_t end = line.find_first_of("|]", at);
        s.jumps.push_back(line.substr(at + 2, end - at - 2));
      }
    }
    out.push_back(s);
  }
  return out;
}

// The built help file and its sources; also a large generated set (many topics, topics over
// several topic blocks, an index of several pages).
struct Case {
  const char* file;
  const char* sources;
};

struct Loaded {
  HelpFile file;
  Parsed parsed;
  std::vector<Source> sources;
  explicit Loaded(const Case& c) : file(c.file), parsed(Parse(file)), sources(ReadSources(c.sources)) {}
};

class BuiltHelp : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    static std::map<std::string, std::unique_ptr<Loaded>> cache;
    auto& slot = cache[GetParam().file];
    if (!slot) slot = std::make_unique<Loaded>(GetParam());
    file_ = &slot->file;
    parsed_ = &slot->parsed;
    sources_ = &slot->sources;
  }
  const HelpFile* file_;
  const Parsed* parsed_;
  const std::vector<Source>* sources_;
};

INSTANTIATE_TEST_SUITE_P(Files, BuiltHelp,
                         ::testing::Values(Case{NEMURIS_HELP_FILE, NEMURIS_HELP_SOURCES},
                                           Case{LARGE_HELP_FILE, LARGE_HELP_SOURCES}),
                         [](const auto& info) { return info.index ? "Large" : "Nemuris"; });

TEST_P(BuiltHelp, HoldsTheInternalFilesAViewerNeeds) {
  for (const char* name : {"|SYSTEM", "|TOPIC", "|FONT", "|CONTEXT", "|TTLBTREE"})
    EXPECT_TRUE(file_->Has(name)) << name;
  EXPECT_GT(parsed_->minor, 16u) << "a Windows 3.1 or later help file, which jumps by context hash";
  EXPECT_EQ(ToCp932("ねむりす ヘルプ"), parsed_->title);
}

TEST_P(BuiltHelp, TellsTheViewerItsTextIsShiftJis) {
  ASSERT_TRUE(parsed_->charset.has_value()) << "no CHARSET record in |SYSTEM";
  EXPECT_EQ(128u, *parsed_->charset);  // SHIFTJIS_CHARSET
  ASSERT_TRUE(parsed_->defaultFontCharset.has_value());
  EXPECT_EQ(128u, *parsed_->defaultFontCharset);
  ASSERT_FALSE(parsed_->faces.empty());
  for (const std::string& face : parsed_->faces)
    EXPECT_EQ(0u, face.rfind(ToCp932("ＭＳ "), 0)) << "not a Japanese face name";
}

TEST_P(BuiltHelp, EveryTopicAndTitleInSourceOrderWithTheContentsFirst) {
  ASSERT_EQ(sources_->size(), parsed_->topics.size());
  EXPECT_EQ("contents", sources_->front().id);
  for (size_t i = 0; i < sources_->size(); ++i) {
    EXPECT_EQ((*sources_)[i].title, parsed_->topics[i].title) << (*sources_)[i].id;
    const std::optional<uint32_t> at = parsed_->lookup(ContextHash((*sources_)[i].id));
    ASSERT_TRUE(at.has_value()) << (*sources_)[i].id << " has no context entry";
    EXPECT_EQ(parsed_->topics[i].offset, *at) << (*sources_)[i].id;
  }
  ASSERT_TRUE(parsed_->contents.has_value());
  EXPECT_EQ(parsed_->topics.front().offset, *parsed_->contents);
  // The titles as the search dialog lists them.
  std::map<uint32_t, std::string> titles;
  BTree(file_->File("|TTLBTREE")).Leaves([&](View pg, size_t at) {
    titles[pg.U32(at)] = pg.Z(at + 4);
    return 5 + titles[pg.U32(at)].size();
  });
  for (auto& t : parsed_->topics) EXPECT_EQ(t.title, titles[t.offset]);
}

TEST_P(BuiltHelp, EveryJumpLandsOnATopicStart) {
  std::set<uint32_t> starts;
  for (auto& t : parsed_->topics) starts.insert(t.offset);
  size_t expected = 0;
  for (auto& s : *sources_) expected += s.jumps.size();
  EXPECT_EQ(expected, parsed_->jumps.size()) << "jumps in the sources and in the file";
  EXPECT_GT(parsed_->jumps.size(), 0u);
  for (auto& [from, hash] : parsed_->jumps) {
    const std::optional<uint32_t> at = parsed_->lookup(hash);
    ASSERT_TRUE(at.has_value()) << "a jump in " << (*sources_)[from].id << " has no target";
    EXPECT_TRUE(starts.count(*at)) << "a jump in " << (*sources_)[from].id << " lands inside a topic";
  }
  for (size_t i = 0; i < sources_->size(); ++i) {
    std::multiset<int32_t> want, got;
    for (auto& j : (*sources_)[i].jumps) want.insert(ContextHash(j));
    for (auto& [from, hash] : parsed_->jumps)
      if (from == i) got.insert(hash);
    EXPECT_EQ(want, got) << (*sources_)[i].id;
  }
}

TEST_P(BuiltHelp, BrowsesThroughTheTopicsInOrder) {
  const auto& t = parsed_->topics;
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(i ? t[i - 1].offset : 0xFFFFFFFF, t[i].browseBack) << i;
    EXPECT_EQ(i + 1 < t.size() ? t[i + 1].offset : 0xFFFFFFFF, t[i].browseForward) << i;
  }
}

TEST_P(BuiltHelp, TheIndexListsEveryKeywordWithItsTopics) {
  std::map<std::string, std::set<uint32_t>> want;
  for (size_t i = 0; i < sources_->size(); ++i)
    for (auto& k : (*sources_)[i].keywords) want[k].insert(parsed_->topics[i].offset);
  std::map<std::string, std::set<uint32_t>> got;
  for (auto& [k, v] : parsed_->keywords) got[k] = std::set<uint32_t>(v.begin(), v.end());
  EXPECT_EQ(want, got);
}

TEST_P(BuiltHelp, EveryLineOfTheSourcesIsInARecordAViewerReads) {
  ASSERT_EQ(sources_->size(), parsed_->topics.size());
  std::map<std::string, std::string> titles;
  for (const Source& s : *sources_) titles[s.id] = s.titleUtf8;
  static const std::regex titled("\\[\\[([a-z0-9_]+)\\]\\]");
  for (size_t i = 0; i < sources_->size(); ++i) {
    const Source& s = (*sources_)[i];
    ASSERT_FALSE(s.lines.empty()) << s.id;
    for (const auto& [no, line] : s.lines) {
      std::string resolved;
      auto from = line.cbegin();
      for (std::sregex_iterator m(line.begin(), line.end(), titled), end; m != end; ++m) {
        resolved.append(from, (*m)[0].first).append(titles.at((*m)[1].str()));
        from = (*m)[0].second;
      }
      resolved.append(from, line.cend());
      const std::string shown = ToCp932(ShownText(resolved));
      EXPECT_NE(std::string::npos, parsed_->topics[i].text.find(shown))
          << s.id << ".txt line " << no << " is not in a record a viewer reads: " << line;
    }
  }
}

TEST_P(BuiltHelp, TheIndexIsInTheViewersOrderAndEveryKeywordIsFoundByTyping) {
  ASSERT_FALSE(parsed_->keywordOrder.empty());
  for (size_t i = 1; i < parsed_->keywordOrder.size(); ++i)
    EXPECT_LT(CompareKeywords(parsed_->keywordOrder[i - 1], parsed_->keywordOrder[i]), 0)
        << "entries " << i - 1 << " and " << i << " are out of order or the same to the viewer";
  // Typed as the sources spell it, each keyword selects its own entry.
  for (const Source& s : *sources_) {
    for (const std::string& k : s.keywords) {
      const std::optional<std::string> found = parsed_->findKeyword(k);
      ASSERT_TRUE(found.has_value()) << s.id << ": typing a keyword selects nothing";
      EXPECT_EQ(0, CompareKeywords(k, *found)) << s.id << ": typing a keyword selects another";
      EXPECT_TRUE(parsed_->keywords.count(*found));
    }
  }
}

// The viewer scrolls its index through |KWMAP: the n-th keyword is looked for on the leaf page
// whose entry holds the largest first number not above n.
TEST_P(BuiltHelp, TheKeywordMapNamesEveryLeafPageOfTheIndexWithItsFirstKeyword) {
  ASSERT_TRUE(file_->Has("|KWMAP"));
  ASSERT_FALSE(parsed_->keywordLeaves.empty());
  EXPECT_EQ(parsed_->keywordMapSize.second, parsed_->keywordMapSize.first) << "|KWMAP is not its count of entries";
  EXPECT_EQ(parsed_->keywordLeaves, parsed_->keywordMap);
}

// Nemuris.hlp's index as a reader sees it, written out by hand: single-byte keywords first
// (letters without case), then by Shift-JIS code: the long-vowel mark before every kana,
// hiragana in syllabary order before katakana, kanji by their JIS order.
TEST(NemurisHelpIndex, ListsTheKeywordsInTheOrderOfThisTable) {
  const std::vector<std::string> table = {
      ".baklst", "/B", "/H", "1日1回", "8.3 形式", "<名前>.baklst", "<名前>.bat", "<名前>.exe", "Attrib.exe",
      "Autoexec.bat", "baklst", "CD-ROM", "CHOICE", "ComeBack", "Command prompt only", "Command.com", "Config.sys", "Default.baklst",
      "DOS", "Error Number", "F1", "F8", "format", "format /s", "MS-DOS モード", "Nemuris.hlp",
      "PC-9800", "PC-9800シリーズ", "PC-98NX", "PC/AT", "PC/AT互換機", "Pelorin Studio", "Restoration completed",
      "RESTORE.BAT", "Start.baklst", "sys", "System.dat", "System.ini", "Unlha32.dll", "User.dat", "Win.ini",
      // hiragana
      "あきようりょう（空き容量）", "うわがき（上書き）", "すでに起動されています", "ちょうふく（重複）",
      "つかいかた（使い方）", "ねむりす", "ひづけ（日付）", "ひらけないファイル（開けないファイル）", "ぺたぽん",
      "みぎクリック（右クリック）", "みじかいなまえ（短い名前）", "よみこめませんでした（読み込めませんでした）",
      // katakana
      "アンインストール", "オプション", "キャンセル", "キャンセルされました", "コマンドプロンプト", "コマンドプロンプトのみ",
      "コマンドライン", "システムディスク", "システムファイル", "システムファイルのコピー", "ショートカット",
      "ショートカットキー", "スタートアップ", "ステータスバー", "ツールバー", "ドライブレター", "ドライブ名",
      "ドラッグ アンド ドロップ", "バージョン情報", "バックアップ", "バックアップフォルダ", "バックアップ終了",
      "バックアップ先", "バッチファイル", "フォーマット", "フォーマット済み", "フロッピーディスク",
      "フロッピーディスクドライブ数", "ヘルプ", "メール", "メッセージ", "メニュー", "リスト", "リストの保存",
      "リストを開く", "リストア", "リストアフロッピー", "リストファイル", "ルートディレクトリ", "レジストリ",
      // kanji
      "一時フォルダ", "右クリックメニュー", "画面", "開けないファイル", "概要", "確認", "既定のリスト",
      "機種設定", "起動", "起動ディスク", "起動メニュー", "起動時のリスト", "起動用フロッピーディスク",
      "空き容量", "検査", "古いバックアップ", "削除", "使い方", "自己解凍書庫", "自動バックアップ", "自動リストア", "終了", "終了コード", "重複", "重複したファイル",
      "重複ファイル", "初期値", "上書き", "世代", "正当性検査", "設定", "設定の初期化", "選択ファイルが多すぎます",
      "全自動リストアフロッピー", "全自動リストアフロッピー作成（要FD）", "短い名前", "読み込めませんでした",
      "日付", "不正なパス", "不正なファイル", "不正なファイル名", "復元", "復元メニュー", "保存しますか", "保存できません",
      "保存できませんでした", "保存世代数", "保存先", "目次", "予期せぬエラー",
  };
  const Parsed parsed = Parse(HelpFile(NEMURIS_HELP_FILE));
  std::vector<std::string> want;
  for (const std::string& k : table) want.push_back(ToCp932(k));
  EXPECT_EQ(want, parsed.keywordOrder);
}

// What a reader types selects the entry the index shows next to it.
TEST(NemurisHelpIndex, TypedBeginningsSelectTheEntryAReaderExpects) {
  const Parsed parsed = Parse(HelpFile(NEMURIS_HELP_FILE));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ひ", "ひづけ（日付）"},        {"ちょう", "ちょうふく（重複）"}, {"バック", "バックアップ"},
      {"バックアップ終", "バックアップ終了"}, {"リストの", "リストの保存"},  {"ドライブ", "ドライブレター"},
      {"シス", "システムディスク"},    {"重複し", "重複したファイル"},   {"FORMAT /", "format /s"},
      {"pc/", "PC/AT"},                {"ぺ", "ぺたぽん"},              {"ア", "アンインストール"},
  };
  for (const auto& [typed, entry] : cases) {
    const std::optional<std::string> found = parsed.findKeyword(ToCp932(typed));
    ASSERT_TRUE(found.has_value()) << typed;
    EXPECT_EQ(ToCp932(entry), *found) << typed;
  }
}

// The reader itself, on a case the help compiler never writes: a context tree of several leaf
// pages under an index page, so the search really walks an index level.
TEST(HlpReader, FindsContextEntriesThroughAnIndexPage) {
  const unsigned pageSize = 64;  // six entries per leaf
  std::vector<int32_t> keys;
  for (int i = 0; i < 20; ++i) keys.push_back(i * 1000 - 7000);
  Bytes t(38, 0);
  auto put16 = [](Bytes& b, size_t at, unsigned v) { b[at] = v & 0xFF; b[at + 1] = v >> 8; };
  auto put32 = [&](Bytes& b, size_t at, uint32_t v) { put16(b, at, v & 0xFFFF); put16(b, at + 2, v >> 16); };
  const unsigned leaves = 4;
  t.resize(38 + (leaves + 1) * pageSize);
  for (unsigned l = 0; l < leaves; ++l) {
    const size_t base = 38 + l * pageSize;
    const unsigned n = std::min<size_t>(6, keys.size() - l * 6);
    put16(t, base + 2, n);
    put16(t, base + 4, l ? l - 1 : 0xFFFF);
    put16(t, base + 6, l + 1 < leaves ? l + 1 : 0xFFFF);
    for (unsigned i = 0; i < n; ++i) {
      put32(t, base + 8 + i * 8, keys[l * 6 + i]);
      put32(t, base + 12 + i * 8, 0x100 + l * 6 + i);
    }
  }
  const size_t index = 38 + leaves * pageSize;
  put16(t, index + 2, leaves - 1);
  put16(t, index + 4, 0);
  for (unsigned l = 1; l < leaves; ++l) {
    put32(t, index + 6 + (l - 1) * 6, keys[l * 6]);
    put16(t, index + 10 + (l - 1) * 6, l);
  }
  put16(t, 0, 0x293B);
  put16(t, 4, pageSize);
  put16(t, 26, leaves);
  put16(t, 30, leaves + 1);
  put16(t, 32, 2);
  put32(t, 34, keys.size());
  BTree tree(View{t.data(), t.size()});
  size_t seen = 0;
  tree.Leaves([&](View, size_t) { ++seen; return size_t(8); });
  EXPECT_EQ(keys.size(), seen);
  for (size_t i = 0; i < keys.size(); ++i) {
    View leaf = tree.FindLeaf(
        keys[i], [](View pg, size_t at, size_t* len) { *len = 4; return pg.I32(at); },
        [](int32_t a, int32_t b) { return a < b; });
    bool found = false;
    for (unsigned k = 0; k < leaf.U16(2); ++k)
      if (leaf.I32(8 + k * 8) == keys[i]) found = leaf.U32(12 + k * 8) == 0x100 + i;
    EXPECT_TRUE(found) << keys[i];
  }
}

TEST(HlpReader, HashesContextIdsAsTheViewerDoes) {
  // Values worked out by hand from the table: "a" = 17, "a1" = 17 * 43 + 1.
  EXPECT_EQ(17, ContextHash("a"));
  EXPECT_EQ(17 * 43 + 1, ContextHash("a1"));
  EXPECT_EQ(ContextHash("Contents"), ContextHash("contents"));
  EXPECT_EQ((10 * 43 + 13) * 43 + 12, ContextHash("0_."));
}

}  // namespace
