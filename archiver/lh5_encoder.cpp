#include "archiver/lh5_encoder.h"

#include <algorithm>
#include <cstring>

namespace nemuris::lzh {
namespace {

constexpr int kNC = 510;         // literals 0..255, lengths 3..256 as 256..509
constexpr int kNP = 14;          // position slots: distance bit lengths 0..13
constexpr int kNT = 19;          // code-length alphabet
constexpr int kWindow = 8192;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
constexpr int kMaxBits = 16;
constexpr int kHashBits = 15;   // chains over the first four bytes
constexpr int kHash3Bits = 15;  // the nearest position of each three bytes
constexpr unsigned kAllLengths = 32;  // the parse tries every length of a match up to this
// A match at least this long is taken, shortened, for the positions inside it that leave it at
// least this long, instead of searching there: a longer match starting inside one this long
// is rare, and the search was the larger part of the encoder's time.
constexpr unsigned kFollowLength = 12;
// Input bytes parsed at a time (matches found, then the cheapest path); the block header
// counts symbols in 16 bits, so this also bounds what one parse yields, and the parse's
// 32-bit keys (costs up to 256 a byte, shifted by 8) need kBlockBytes * 256 + the dearest
// match below 2^24.
constexpr int kBlockBytes = 65532;
constexpr std::size_t kMaxBlockSymbols = 65535;
// Input is cut into segments whose match search and prices start afresh over the window
// before them; the encoder holds one segment and that window.
constexpr std::size_t kSegmentBytes = std::size_t(1) << 20;

struct Symbol {
  // Left as it is by a vector's resize: every symbol a parse makes room for it writes, so
  // filling them with zeros first only cost time (for each small file, once a parse).
  Symbol() {}
  Symbol(std::uint16_t c, std::uint16_t d) : code(c), dist(d) {}
  std::uint16_t code;  // 0..509
  std::uint16_t dist;  // distance - 1 for matches
};

struct Match {
  std::uint16_t len;
  std::uint16_t dist;  // distance - 1
};

// Index of the highest set bit of v (v >= 1), by a table of bytes: the i486 and Pentium scan
// for a bit (bsr, bsf) one bit at a time, up to about a hundred cycles, where a table look-up
// takes one or two.
struct HighBitTable {
  std::uint8_t t[256];
  constexpr HighBitTable() : t() {
    for (int v = 2; v < 256; v++) t[v] = std::uint8_t(t[v / 2] + 1);
  }
};
constexpr HighBitTable kHighBit;

inline int HighBit(std::uint32_t v) {
  if (v >> 16) return v >> 24 ? 24 + kHighBit.t[v >> 24] : 16 + kHighBit.t[v >> 16];
  return v >> 8 ? 8 + kHighBit.t[v >> 8] : kHighBit.t[v];
}

// Distances 0..8191 (distance - 1) by the bit length of d: slot 0 is d == 0.
inline int PositionSlot(unsigned d) {
  return d == 0 ? 0 : 1 + HighBit(d);
}

// ---- bits ---------------------------------------------------------------------------------

class BitWriter {
 public:
  // n <= 16: fewer than 8 bits wait in the accumulator between calls, so 32 bits hold them.
  void Put(std::uint32_t v, int n) {
    acc_ = (acc_ << n) | (v & ((1u << n) - 1));
    bits_ += n;
    if (bits_ >= 8) {
      if (out_.size() < used_ + 4) out_.resize(std::max<std::size_t>(4096, 2 * out_.size()));
      std::uint8_t* o = out_.data() + used_;
      while (bits_ >= 8) {
        bits_ -= 8;
        *o++ = std::uint8_t(acc_ >> bits_);
      }
      used_ = std::size_t(o - out_.data());
    }
  }
  // Room for bytes more bytes: until then PutInRoom takes bits without looking for room.
  void Reserve(std::size_t bytes) {
    if (out_.size() < used_ + bytes + 4) out_.resize(std::max(2 * out_.size(), used_ + bytes + 4));
  }
  void PutInRoom(std::uint32_t v, int n) {
    acc_ = (acc_ << n) | (v & ((1u << n) - 1));
    bits_ += n;
    if (bits_ >= 8) {
      std::uint8_t* o = out_.data() + used_;
      while (bits_ >= 8) {
        bits_ -= 8;
        *o++ = std::uint8_t(acc_ >> bits_);
      }
      used_ = std::size_t(o - out_.data());
    }
  }
  // Hands the complete bytes to sink; false when it failed.
  bool Drain(ByteSink& sink) {
    const bool ok = used_ == 0 || sink.Write(out_.data(), used_);
    drained_ += used_;
    used_ = 0;
    return ok;
  }
  // Pads the last byte with zero bits.
  void Flush() {
    if (bits_) Put(0, 8 - bits_);
  }
  std::uint64_t drained() const { return drained_; }
  // Starts a new stream; the buffer is kept (for each small file, a fresh one cost more than
  // the encoding).
  void Reset() {
    used_ = 0;
    acc_ = 0;
    bits_ = 0;
    drained_ = 0;
  }

 private:
  std::vector<std::uint8_t> out_;  // out_[0, used_) waits for Drain
  std::size_t used_ = 0;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
  std::uint64_t drained_ = 0;
};

class BitCounter {
 public:
  void Put(std::uint32_t, int n) { bits_ += std::uint64_t(n); }
  std::uint64_t BitCount() const { return bits_; }

 private:
  std::uint64_t bits_ = 0;
};

// Canonical codes from lengths (shorter first, then by symbol) of the used symbols, in
// increasing order: only they get a code.
void MakeCodes(const std::uint8_t* len, const std::uint16_t* used, int m, std::uint16_t* code) {
  unsigned count[kMaxBits + 2] = {};
  unsigned next[kMaxBits + 2] = {};
  for (int k = 0; k < m; k++) count[len[used[k]]]++;
  count[0] = 0;
  unsigned c = 0;
  for (int l = 1; l <= kMaxBits; l++) {
    c = (c + count[l - 1]) << 1;
    next[l] = c;
  }
  for (int k = 0; k < m; k++) {
    const int i = used[k];
    if (len[i]) code[i] = std::uint16_t(next[len[i]]++);
  }
}

}  // namespace

// ---- Huffman code lengths -----------------------------------------------------------------

namespace {

// HuffmanLengths of the m used symbols used[] (in increasing order), with keys and weights of
// type W: each used symbol's key is its frequency above the symbol (shift bits), so sorting
// the keys orders by frequency, then symbol. The scratch holds 3 * 2n values.
template <class W>
void LengthsBy(const std::uint32_t* freq, const std::uint16_t* used, int m, int n, int shift,
               int max_len, std::uint8_t* len, W* scratch) {
  W* const syms = scratch;
  const W low = (W(1) << shift) - 1;
  // A small block's counts are small: then counting them out orders the keys in fewer steps
  // than a sort (the same order: used[] lists equal counts by symbol already).
  constexpr int kMostBuckets = 1024;
  std::uint32_t most = 0;
  for (int k = 0; k < m; k++) most = std::max(most, freq[used[k]]);
  if (most < std::uint32_t(std::min(2 * m + 32, kMostBuckets))) {
    std::uint32_t at[kMostBuckets + 1];
    std::fill(at, at + most + 1, 0);
    for (int k = 0; k < m; k++) at[freq[used[k]]]++;
    unsigned sum = 0;
    for (std::uint32_t f = 0; f <= most; f++) {
      const unsigned c = at[f];
      at[f] = sum;
      sum += c;
    }
    for (int k = 0; k < m; k++) {
      const std::uint32_t f = freq[used[k]];
      syms[at[f]++] = W(f) << shift | W(used[k]);
    }
  } else {
    for (int k = 0; k < m; k++) syms[k] = W(freq[used[k]]) << shift | W(used[k]);
    std::sort(syms, syms + m);
  }
  // Two-queue construction: leaves in weight order, internal nodes appear in weight order too.
  W* const weight = scratch + 2 * n;
  W* const parent = weight + 2 * n;  // later each node's depth
  for (int i = 0; i < m; i++) weight[i] = syms[i] >> shift;
  int leaf = 0, inner = m;
  for (int k = m; k < 2 * m - 1; k++) {
    int pick[2];
    for (int& p : pick) {
      if (leaf < m && (inner >= k || weight[leaf] <= weight[inner])) p = leaf++;
      else p = inner++;
    }
    weight[k] = weight[pick[0]] + weight[pick[1]];
    parent[pick[0]] = parent[pick[1]] = W(k);
  }
  W* const depth = weight;  // weights are done with; the root is at 2m - 2
  depth[2 * m - 2] = 0;
  for (int k = 2 * m - 3; k >= 0; k--) depth[k] = depth[parent[k]] + 1;
  int bl_count[64] = {};
  for (int i = 0; i < m; i++) bl_count[std::min(int(depth[i]), max_len)]++;
  // Lengths clamped to max_len oversubscribe the code; lengthen the longest short codes until
  // it fits, then shorten the longest codes while there is room, so the code stays complete.
  const std::uint64_t full = std::uint64_t(1) << max_len;
  auto kraft = [&] {
    std::uint64_t k = 0;
    for (int l = 1; l <= max_len; l++) k += std::uint64_t(bl_count[l]) << (max_len - l);
    return k;
  };
  std::uint64_t k = kraft();
  while (k > full) {
    int l = max_len - 1;
    while (bl_count[l] == 0) l--;
    bl_count[l]--;
    bl_count[l + 1]++;
    k -= std::uint64_t(1) << (max_len - l - 1);
  }
  while (k < full) {
    int l = max_len;
    while (bl_count[l] == 0) l--;
    bl_count[l]--;
    bl_count[l - 1]++;
    k += std::uint64_t(1) << (max_len - l);
  }
  // Most frequent symbols get the shortest codes.
  int s = m - 1;
  for (int l = 1; l <= max_len; l++)
    for (int c = 0; c < bl_count[l]; c++) len[syms[s--] & low] = std::uint8_t(l);
}

}  // namespace

namespace {

// HuffmanLengths, which also lists the used symbols in increasing order (room for n) and
// returns how many there are: a small file's block uses a few of the 510, and what follows
// need look at those only.
int CodeLengths(const std::uint32_t* freq, int n, int max_len, std::uint8_t* len,
                std::uint16_t* used) {
  // A block's counts (at most 65535 symbols) fit keys and weights of 32 bits, which a 32-bit
  // processor sorts and adds in one instruction each; larger counts take 64 bits.
  std::uint64_t total = 0;
  int m = 0;
  std::memset(len, 0, std::size_t(std::max(n, 0)));
  // Four counts at a time: most of a small block's are zero.
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    if ((freq[i] | freq[i + 1] | freq[i + 2] | freq[i + 3]) == 0) continue;
    for (int j = i; j < i + 4; j++) {
      if (freq[j]) {
        used[m++] = std::uint16_t(j);
        total += freq[j];
      }
    }
  }
  for (; i < n; i++) {
    if (freq[i]) {
      used[m++] = std::uint16_t(i);
      total += freq[i];
    }
  }
  if (m <= 1) return m;
  constexpr int kStack = 512;
  if (n <= kStack && total < (std::uint64_t(1) << 23)) {
    std::uint32_t stack[3 * (2 * kStack)];
    LengthsBy<std::uint32_t>(freq, used, m, n, 9, max_len, len, stack);
  } else {
    std::vector<std::uint64_t> heap(3 * std::size_t(2 * n));
    LengthsBy<std::uint64_t>(freq, used, m, n, 32, max_len, len, heap.data());
  }
  return m;
}

}  // namespace

void HuffmanLengths(const std::uint32_t* freq, int n, int max_len, std::uint8_t* len) {
  std::vector<std::uint16_t> used(std::size_t(std::max(n, 0)));
  CodeLengths(freq, n, max_len, len, used.data());
}

namespace {

// ---- block trees --------------------------------------------------------------------------

struct Trees {
  std::uint8_t clen[kNC];
  std::uint8_t plen[kNP];
  std::uint16_t ccode[kNC];
  std::uint16_t pcode[kNP];
  int csingle = -1;  // the one symbol of a one-symbol tree
  int cn = 0;        // C lengths written: up to the last used symbol
  int psingle = -1;
};

// The trees' lengths, and their codes unless only the bits a block takes are wanted.
void BuildTrees(const std::uint32_t* cfreq, const std::uint32_t* pfreq, Trees& t,
                bool codes = true) {
  std::uint16_t cused[kNC], pused[kNP];
  const int cm = CodeLengths(cfreq, kNC, kMaxBits, t.clen, cused);
  const int pm = CodeLengths(pfreq, kNP, kMaxBits, t.plen, pused);
  t.csingle = cm == 1 ? cused[0] : -1;
  t.cn = cm > 0 ? cused[cm - 1] + 1 : 0;
  t.psingle = pm == 1 ? pused[0] : pm == 0 ? 0 : -1;
  if (!codes) return;
  // Only the used symbols get codes, and only they are written.
  MakeCodes(t.clen, cused, cm, t.ccode);
  MakeCodes(t.plen, pused, pm, t.pcode);
}

// Lengths written as 3 bits, or 7 followed by (len - 7) one bits and a zero bit.
template <class W>
void PutLength(W& w, int l) {
  if (l < 7) {
    w.Put(unsigned(l), 3);
  } else {
    w.Put(7, 3);
    for (int i = 7; i < l; i++) w.Put(1, 1);
    w.Put(0, 1);
  }
}

// Writes a pre-tree or position tree: count in nbit bits, then the lengths. With special >= 0,
// a 2-bit run of zeros follows the length at index special - 1.
template <class W>
void PutSmallTree(W& w, const std::uint8_t* len, int nn, int nbit, int special, int single) {
  if (single >= 0) {
    w.Put(0, nbit);
    w.Put(unsigned(single), nbit);
    return;
  }
  int n = nn;
  while (n > 0 && len[n - 1] == 0) n--;
  w.Put(unsigned(n), nbit);
  int i = 0;
  while (i < n) {
    PutLength(w, len[i++]);
    if (i == special) {
      int z = 0;
      while (z < 3 && i + z < n && len[i + z] == 0) z++;
      w.Put(unsigned(z), 2);
      i += z;
    }
  }
}

// The C tree's lengths as pre-tree symbols (0, 1, 2 code runs of zeros; 3.. lengths 1..).
struct CLenCode {
  std::uint8_t sym;
  std::uint16_t extra;
};

int CLenSymbols(const std::uint8_t* clen, int n, CLenCode* out) {
  int k = 0;
  for (int i = 0; i < n;) {
    if (clen[i] != 0) {
      out[k++] = {std::uint8_t(clen[i] + 2), 0};
      i++;
      continue;
    }
    int z = 0;
    while (i + z < n && clen[i + z] == 0) z++;
    i += z;
    if (z <= 2) {
      while (z--) out[k++] = {0, 0};
    } else if (z <= 18) {
      out[k++] = {1, std::uint16_t(z - 3)};
    } else if (z == 19) {
      out[k++] = {0, 0};
      out[k++] = {1, 15};
    } else {
      out[k++] = {2, std::uint16_t(z - 20)};
    }
  }
  return k;
}

template <class W>
void PutTrees(W& w, const Trees& t) {
  if (t.csingle >= 0) {
    PutSmallTree(w, nullptr, kNT, 5, 3, 0);
    w.Put(0, 9);
    w.Put(unsigned(t.csingle), 9);
  } else {
    CLenCode codes[kNC];
    const int k = CLenSymbols(t.clen, t.cn, codes);
    std::uint32_t tfreq[kNT] = {};
    for (int i = 0; i < k; i++) tfreq[codes[i].sym]++;
    std::uint8_t tlen[kNT];
    std::uint16_t tcode[kNT] = {};
    std::uint16_t tused[kNT];
    const int tm = CodeLengths(tfreq, kNT, kMaxBits, tlen, tused);
    PutSmallTree(w, tlen, kNT, 5, 3, tm == 1 ? tused[0] : -1);
    MakeCodes(tlen, tused, tm, tcode);
    w.Put(unsigned(t.cn), 9);
    for (int i = 0; i < k; i++) {
      const CLenCode& c = codes[i];
      w.Put(tcode[c.sym], tlen[c.sym]);
      if (c.sym == 1) w.Put(c.extra, 4);
      else if (c.sym == 2) w.Put(c.extra, 9);
    }
  }
  PutSmallTree(w, t.plen, kNP, 4, -1, t.psingle);
}

// A symbol takes at most 16 + 16 + 12 bits: the room for them all is made once.
void PutSymbols(BitWriter& w, const Trees& t, const Symbol* s, std::size_t n) {
  w.Reserve(6 * n);
  for (std::size_t i = 0; i < n; i++) {
    const unsigned c = s[i].code;
    w.PutInRoom(t.ccode[c], t.clen[c]);
    if (c >= 256) {
      const unsigned d = s[i].dist;
      const int slot = PositionSlot(d);
      w.PutInRoom(t.pcode[slot], t.plen[slot]);
      if (slot > 1) w.PutInRoom(d - (1u << (slot - 1)), slot - 1);
    }
  }
}

// The symbols' counts; returns how many are matches.
std::uint32_t Count(const Symbol* s, std::size_t n, std::uint32_t* cfreq, std::uint32_t* pfreq) {
  std::fill(cfreq, cfreq + kNC, 0);
  std::fill(pfreq, pfreq + kNP, 0);
  std::uint32_t matches = 0;
  for (std::size_t i = 0; i < n; i++) {
    cfreq[s[i].code]++;
    if (s[i].code >= 256) {
      pfreq[PositionSlot(s[i].dist)]++;
      matches++;
    }
  }
  return matches;
}

struct Freqs {
  std::uint32_t c[kNC];
  std::uint32_t p[kNP];
  Freqs& operator+=(const Freqs& o) {
    for (int i = 0; i < kNC; i++) c[i] += o.c[i];
    for (int i = 0; i < kNP; i++) p[i] += o.p[i];
    return *this;
  }
};

// Bits one block with these symbol counts takes, trees included.
std::uint64_t BlockBits(const Freqs& f) {
  Trees t;
  BuildTrees(f.c, f.p, t, false);
  BitCounter bc;
  PutTrees(bc, t);
  std::uint64_t bits = 16 + bc.BitCount();
  for (int i = 0; i < kNC; i++) bits += std::uint64_t(f.c[i]) * t.clen[i];
  for (int i = 0; i < kNP; i++)
    bits += std::uint64_t(f.p[i]) * (t.plen[i] + (i > 1 ? i - 1 : 0));
  return bits;
}

// ---- prices -------------------------------------------------------------------------------

struct Prices {
  std::uint32_t lit[256];
  std::uint32_t len[kMaxMatch + 1];
  std::uint32_t pos[kNP];
};

// Prices are in sixteenths of a bit: the parse weighs symbols by their share, not by the
// whole bits of a code it does not have yet.
constexpr std::uint32_t kPriceScale = 16;
// The dearest symbol: no price exceeds kMaxBits bits (a position adds its 12 extra bits at most).
constexpr std::uint32_t kMaxPrice = kMaxBits * kPriceScale;
static_assert(std::uint64_t(kBlockBytes) * kMaxPrice + 2 * kMaxPrice + 12 * kPriceScale < (1u << 24),
              "the parse's 32-bit keys hold a block's costs");

// 64 * log2(v) for v >= 1, to within a small fraction.
std::uint32_t Log2x64(std::uint32_t v) {
  static const std::uint8_t frac[64] = {
       0,  1,  3,  4,  6,  7,  8, 10, 11, 12, 13, 15, 16, 17, 18, 19,
      21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35, 35, 36,
      37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 47, 48, 49, 50, 51,
      52, 52, 53, 54, 55, 56, 56, 57, 58, 59, 60, 60, 61, 62, 63, 63};
  const int e = HighBit(v);
  const std::uint32_t m = e >= 6 ? (v >> (e - 6)) & 63 : (v << (6 - e)) & 63;
  return std::uint32_t(e) * 64 + frac[m];
}

// Prices from the counts of ctotal symbols, ptotal of them matches.
void PricesFrom(const std::uint32_t* cfreq, const std::uint32_t* pfreq, std::uint32_t ctotal,
                std::uint32_t ptotal, Prices& p) {
  const std::uint32_t lc = Log2x64(std::max(ctotal, 1u)), lp = Log2x64(std::max(ptotal, 1u));
  auto price = [](std::uint32_t f, std::uint32_t lt) -> std::uint32_t {
    std::uint32_t b = f ? lt - Log2x64(f) : lt + 2 * 64;  // unused: above the rarest
    b = std::clamp<std::uint32_t>(b, 64, kMaxBits * 64);  // at most kMaxPrice
    return (b * kPriceScale + 32) / 64;
  };
  // Most symbols of a small file's block are unused, and all of those cost the same.
  const std::uint32_t cnone = price(0, lc), pnone = price(0, lp);
  for (int i = 0; i < 256; i++) p.lit[i] = cfreq[i] ? price(cfreq[i], lc) : cnone;
  for (int l = kMinMatch; l <= kMaxMatch; l++) {
    const std::uint32_t f = cfreq[256 + l - kMinMatch];
    p.len[l] = f ? price(f, lc) : cnone;
  }
  for (int s = 0; s < kNP; s++) p.pos[s] = (pfreq[s] ? price(pfreq[s], lp) : pnone) + (s > 1 ? s - 1 : 0) * kPriceScale;
}

// ---- segment encoder ----------------------------------------------------------------------

class SegmentEncoder {
 public:
  explicit SegmentEncoder(const Lh5Options& o)
      : opt_(o), head_(std::size_t(1) << kHashBits, -1), head3_(std::size_t(1) << kHash3Bits, -1),
        prev_(kWindow) {}

  // Encodes data[begin, end); data[begin - 8 KiB, begin) is the window before it. The bits
  // of each finished block go to sink.
  bool Encode(const std::uint8_t* data, std::size_t begin, std::size_t end, BitWriter& out,
              ByteSink& sink) {
    d_ = data;
    n_ = end;
    NewGeneration();
    const std::size_t hist = begin > std::size_t(kWindow) ? begin - kWindow : 0;
    for (std::size_t p = hist; p < begin; p++) Insert(p);
    Prices prices;  // the first block sets them (below), each block's parse the next's
    pending_.clear();
    for (std::size_t b = begin; b < end;) {
      const std::size_t e = std::min(end, b + kBlockBytes);
      FindMatches(b, e);
      const bool last = e == end;
      const bool none = moff_[e - b] == 0;
      if (none) {
        // No match anywhere (a compressed or random file): every parse takes the literals,
        // whatever the prices; only a block after this one needs theirs.
        Literals(b, e);
        if (!last) PricesFrom(counts_.c, counts_.p, std::uint32_t(SymCount()), matches_made_, prices);
      } else if (b == begin) {
        // The first block has no block before it to take prices from: a greedy parse, which
        // costs little next to the priced one, gives it prices of its own.
        Greedy(b, e);
        PricesFrom(counts_.c, counts_.p, std::uint32_t(SymCount()), matches_made_, prices);
      }
      const int passes = none ? 0 : std::max(1, opt_.passes);
      for (int pass = 0; pass < passes; pass++) {
        Parse(b, e, prices);
        // The prices for the next pass or block; after the segment's last parse none is needed.
        if (pass + 1 == passes && e == end) break;
        PricesFrom(counts_.c, counts_.p, std::uint32_t(SymCount()), matches_made_, prices);
      }
      // Blocks are cut from the symbol stream, not from the parse chunks, so that one block
      // may hold up to 65535 symbols whatever bytes they cover.
      if (last && pending_.empty() && SymCount() <= kMaxBlockSymbols) {
        // One block's symbols, as every small file has: written from where the parse left them,
        // with the counts it made.
        WriteSplit(out, Syms(), SymCount(), 0, &counts_);
        if (!out.Drain(sink)) return false;
        break;
      }
      pending_.insert(pending_.end(), Syms(), Syms() + SymCount());
      while (pending_.size() > (last ? 0 : kMaxBlockSymbols)) {
        const std::size_t n = std::min(pending_.size(), kMaxBlockSymbols);
        WriteSplit(out, pending_.data(), n, 0);
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(n));
        if (!out.Drain(sink)) return false;
      }
      b = e;
    }
    return true;
  }

 private:
  // The tables hold positions stamped with this segment's base, a multiple of the window
  // above every stamp an earlier segment left: an entry below base_ is from before and reads
  // as empty, so a new segment (each small file is one) costs no clearing of the tables. Only
  // when the stamps near the int32 limit are the tables cleared and the base set back to 0.
  void NewGeneration() {
    const std::int64_t next = (std::int64_t(base_) + std::int64_t(last_n_) + kWindow) & ~std::int64_t(kWindow - 1);
    if (next + std::int64_t(n_) >= (std::int64_t(1) << 30)) {
      std::fill(head_.begin(), head_.end(), -1);
      std::fill(head3_.begin(), head3_.end(), -1);
      base_ = 0;
    } else {
      base_ = std::int32_t(next);
    }
    last_n_ = n_;
  }

  // Matches of three bytes are worth only their nearest distance, which one table of the
  // last position per three bytes gives; the chains link positions by four bytes, so a
  // chain walk meets no candidate that could give only three.
  // The hashes fold the bytes by shifts, not by a multiplication: an i486 multiplies in up to
  // 42 cycles and a Pentium in 10 that pair with nothing, twice a position; the folds give
  // every byte at least seven bits of the index.
  static std::uint32_t Fold3(std::uint32_t v) {  // the first three bytes of v (little end)
    v &= 0xFFFFFFu;
    return (v ^ (v >> 7) ^ (v >> 13)) & ((1u << kHash3Bits) - 1);
  }
  static std::uint32_t Fold4(std::uint32_t v) {
    return (v ^ (v >> 7) ^ (v >> 15) ^ (v >> 23)) & ((1u << kHashBits) - 1);
  }
  std::uint32_t Hash3(std::size_t p) const {
    return Fold3(std::uint32_t(d_[p]) | std::uint32_t(d_[p + 1]) << 8 | std::uint32_t(d_[p + 2]) << 16);
  }
  std::uint32_t Hash4(std::size_t p) const {
    std::uint32_t v;
    std::memcpy(&v, d_ + p, 4);
    return Fold4(v);
  }

  void Insert(std::size_t p) {
    if (p + 3 > n_) return;
    const std::int32_t ps = base_ + std::int32_t(p);
    head3_[Hash3(p)] = ps;
    if (p + 4 > n_) return;
    const std::uint32_t h = Hash4(p);
    prev_[p & (kWindow - 1)] = head_[h];
    head_[h] = ps;
  }

  // Bytes a and b have in common, up to max: a word of the processor's own size at a time
  // (a 32-bit build has no 64-bit bit scan but a call into the runtime). The one bit scan
  // left runs once a compared candidate; finding the byte by comparing bytes was slower.
  static unsigned Common(const std::uint8_t* a, const std::uint8_t* b, unsigned max) {
    using Word = std::uintptr_t;
    unsigned l = 0;
    while (l + sizeof(Word) <= max) {
      Word x, y;
      std::memcpy(&x, a + l, sizeof x);
      std::memcpy(&y, b + l, sizeof y);
      if (x != y) {
        if constexpr (sizeof(Word) == 8) return l + unsigned(__builtin_ctzll(x ^ y) >> 3);
        else return l + unsigned(__builtin_ctz(std::uint32_t(x ^ y)) >> 3);
      }
      l += unsigned(sizeof(Word));
    }
    while (l < max && a[l] == b[l]) l++;
    return l;
  }

  // Matches at each position of [b, e), each list by increasing length, each length at the
  // nearest distance. Positions covered by a match of at least nice_length get no list.
  void FindMatches(std::size_t b, std::size_t e) {
    const std::size_t count = e - b;
    moff_.resize(count + 1);
    std::uint32_t* const moff = moff_.data();
    std::size_t used = 0;
    const std::size_t most = std::size_t(std::max(0, opt_.chain_depth)) + 1;  // per position
    const unsigned nice = unsigned(std::clamp(opt_.nice_length, kMinMatch, kMaxMatch));
    const int chain_depth = opt_.chain_depth;
    const std::uint8_t* const d = d_;
    std::int32_t* const head = head_.data();
    std::int32_t* const head3 = head3_.data();
    std::int32_t* const prev = prev_.data();
    const std::int32_t base = base_;
    Match* mt = matches_.data();
    std::size_t room = matches_.size();
    std::size_t skip_to = b;
    // Inside a long match the next positions take that match, shortened, without a search.
    std::size_t follow_at = b, follow_to = b;
    Match follow{};
    // Near the end of the block or the segment fewer than four bytes follow: those few
    // positions take the careful way.
    const std::size_t quad_end = std::min(e >= 3 ? e - 3 : 0, n_ >= 3 ? n_ - 3 : 0);
    for (std::size_t p = b; p < e; p++) {
      moff[p - b] = std::uint32_t(used);
      // Room for this position's matches, whichever way they are found.
      if (used + most > room) {
        matches_.resize(std::max(2 * matches_.size(), used + most + 4096));
        mt = matches_.data();
        room = matches_.size();
      }
      if (p >= quad_end) {
        if (p < follow_to) mt[used++] = {std::uint16_t(follow.len - (p - follow_at)), follow.dist};
        else if (p >= skip_to && p + kMinMatch <= e) Search(p, e, nice, used);
        Insert(p);
        continue;
      }
      std::uint32_t v;
      std::memcpy(&v, d + p, 4);
      const std::uint32_t h3 = Fold3(v);
      const std::uint32_t h4 = Fold4(v);
      // Stamped, as the tables hold them: ps - an entry is its distance.
      const std::int32_t ps = base + std::int32_t(p);
      if (p < follow_to) {
        mt[used++] = {std::uint16_t(follow.len - (p - follow_at)), follow.dist};
      } else if (p >= skip_to) {
        const unsigned max = unsigned(std::min<std::size_t>(kMaxMatch, e - p));
        const std::int32_t lowest = std::max(base, ps - kWindow);
        unsigned best = kMinMatch - 1;
        const std::uint8_t* cur = d + p;
        const std::int32_t near = head3[h3];
        if (near >= lowest) {
          const std::uint8_t* q = cur - (ps - near);
          if (q[0] == cur[0] && q[1] == cur[1] && q[2] == cur[2]) {
            best = Common(q, cur, max);
            mt[used++] = {std::uint16_t(best), std::uint16_t(ps - near - 1)};
          }
        }
        if (best < max && best < nice) {
          std::int32_t cand = head[h4];
          int depth = chain_depth;
          // A candidate can only be longer if the four bytes up to and including cur[best]
          // agree (at first the first four, which the chain's hash nearly always means).
          std::size_t tail = best >= 3 ? best - 3 : 0;
          std::uint32_t want;
          std::memcpy(&want, cur + tail, 4);
          while (cand >= lowest && depth-- > 0) {
            const std::uint8_t* q = cur - (ps - cand);
            std::uint32_t have;
            std::memcpy(&have, q + tail, 4);
            if (have == want) {
              const unsigned l = Common(q, cur, max);
              if (l > best) {
                best = l;
                mt[used++] = {std::uint16_t(l), std::uint16_t(ps - cand - 1)};
                if (l >= nice || l == max) break;
                tail = best - 3;
                std::memcpy(&want, cur + tail, 4);
              }
            }
            cand = prev[std::size_t(cand) & (kWindow - 1)];
          }
        }
        if (best >= nice) {
          skip_to = p + best;
        } else if (best >= kFollowLength) {
          follow_at = p;
          follow = mt[used - 1];
          follow_to = p + best - kFollowLength + 1;
        }
      }
      head3[h3] = ps;
      prev[p & (kWindow - 1)] = head[h4];
      head[h4] = ps;
    }
    moff[count] = std::uint32_t(used);
  }

  // The matches at p near the end of the segment, where fewer than four bytes may follow.
  // The caller has made room for chain_depth + 1 matches.
  void Search(std::size_t p, std::size_t e, unsigned nice, std::size_t& used) {
    const unsigned max = unsigned(std::min<std::size_t>(kMaxMatch, e - p));
    const std::int32_t ps = base_ + std::int32_t(p);
    const std::int32_t lowest = std::max(base_, ps - kWindow);
    unsigned best = kMinMatch - 1;
    const std::uint8_t* cur = d_ + p;
    const std::int32_t near = head3_[Hash3(p)];
    if (near >= lowest) {
      const std::uint8_t* q = cur - (ps - near);
      if (q[0] == cur[0] && q[1] == cur[1] && q[2] == cur[2]) {
        best = Common(q, cur, max);
        matches_[used++] = {std::uint16_t(best), std::uint16_t(ps - near - 1)};
      }
    }
    std::int32_t cand = p + 4 <= e && best < max && best < nice ? head_[Hash4(p)] : -1;
    int depth = opt_.chain_depth;
    while (cand >= lowest && depth-- > 0) {
      const std::uint8_t* q = cur - (ps - cand);
      if (q[best] == cur[best] && q[0] == cur[0] && q[1] == cur[1]) {
        const unsigned l = Common(q, cur, max);
        if (l > best) {
          best = l;
          matches_[used++] = {std::uint16_t(l), std::uint16_t(ps - cand - 1)};
          if (l >= nice || l == max) break;
        }
      }
      cand = prev_[std::size_t(cand) & (kWindow - 1)];
    }
  }

  // The cheaper of the way a position has and a new one. The i486 and the Pentium have no
  // conditional move: there a branch around the store, seldom taken, costs the least (and
  // frees a register the i486 build spilled); where the processor has one, min is cheaper.
  static void KeepCheaper(std::uint32_t& slot, std::uint32_t way) {
#if defined(__i386__) && !defined(__i686__)
    if (way < slot) slot = way;
#else
    slot = std::min(slot, way);
#endif
  }

  // Cheapest path of literals and matches through [b, e) under the prices. Each position
  // keeps the best way to reach it as one 32-bit key: the cost above, 256 - the step's length
  // in the low byte, so that the smaller key is the cheaper way and, at equal cost, the longer
  // step. No distance is kept: a length from position i was tried by the first of i's matches
  // at least that long, which the way back looks up. (A key of 32 bits is what a 32-bit
  // processor compares in one instruction.) A way costs at most 256 a byte (a literal's
  // highest price), so a block's keys stay below 2^32 with the highest match price on top.
  void Parse(std::size_t b, std::size_t e, const Prices& pr) {
    const std::size_t count = e - b;
    best_.assign(count + 1, UINT32_MAX);
    std::uint32_t* const best = best_.data();
    std::uint32_t lenkey[kMaxMatch + 1];
    for (int l = kMinMatch; l <= kMaxMatch; l++) lenkey[l] = pr.len[l] << 8 | std::uint32_t(256 - l);
    std::uint32_t poskey[kNP];
    for (int s = 0; s < kNP; s++) poskey[s] = pr.pos[s] << 8;
    std::uint32_t litkey[256];
    for (int c = 0; c < 256; c++) litkey[c] = pr.lit[c] << 8 | 255u;
    const std::uint8_t* const d = d_ + b;
    const Match* const mt = matches_.data();
    const std::uint32_t* const moff = moff_.data();
    best[0] = 0;
    for (std::size_t i = 0; i < count; i++) {
      const std::uint32_t c0 = best[i] & ~0xFFu;
      KeepCheaper(best[i + 1], c0 + litkey[d[i]]);
      // Every length up to kAllLengths; of a longer match only its whole length, which is
      // nearly always the cheapest way over it and keeps the parse linear in the input.
      unsigned l = kMinMatch;
      std::uint32_t* const to = best + i;
      for (std::uint32_t k = moff[i], kend = moff[i + 1]; k < kend; k++) {
        const Match m = mt[k];
        const std::uint32_t base = c0 + poskey[PositionSlot(m.dist)];
        const unsigned upto = std::min<unsigned>(m.len, kAllLengths);
        for (; l <= upto; l++) KeepCheaper(to[l], base + lenkey[l]);
        if (m.len > upto) {
          to[m.len] = std::min(to[m.len], base + lenkey[m.len]);
          l = m.len + 1;
        }
      }
    }
    syms_.resize(count);
    ClearCounts();
    std::uint32_t* const cfreq = counts_.c;
    std::uint32_t* const pfreq = counts_.p;
    std::uint32_t matches = 0;
    std::size_t k = count;
    for (std::size_t i = count; i > 0;) {
      const unsigned len = 256 - (best[i] & 0xFFu);
      if (len == 1) {
        syms_[--k] = {d[i - 1], 0};
        cfreq[d[i - 1]]++;
        i -= 1;
      } else {
        i -= len;
        std::uint32_t m = moff[i];
        while (mt[m].len < len) m++;
        const unsigned code = 256 + len - kMinMatch;
        syms_[--k] = {std::uint16_t(code), mt[m].dist};
        cfreq[code]++;
        pfreq[PositionSlot(mt[m].dist)]++;
        matches++;
      }
    }
    matches_made_ = matches;
    sym_from_ = k;  // the path was written from its end: syms_[k, count) holds it
  }

  // Longest match at each position, or a literal: symbols whose counts price the first parse.
  void Greedy(std::size_t b, std::size_t e) {
    const std::size_t count = e - b;
    const std::uint8_t* const d = d_ + b;
    const Match* const mt = matches_.data();
    const std::uint32_t* const moff = moff_.data();
    syms_.resize(count);
    ClearCounts();
    std::uint32_t* const cfreq = counts_.c;
    std::uint32_t* const pfreq = counts_.p;
    std::uint32_t matches = 0;
    Symbol* out = syms_.data();
    for (std::size_t i = 0; i < count;) {
      if (moff[i] == moff[i + 1]) {
        *out++ = {d[i], 0};
        cfreq[d[i]]++;
        i++;
        continue;
      }
      const Match m = mt[moff[i + 1] - 1];
      const unsigned code = 256 + m.len - kMinMatch;
      *out++ = {std::uint16_t(code), m.dist};
      cfreq[code]++;
      pfreq[PositionSlot(m.dist)]++;
      matches++;
      i += m.len;
    }
    matches_made_ = matches;
    syms_.resize(std::size_t(out - syms_.data()));
    sym_from_ = 0;
  }

  // The parse of a block without matches: its bytes as literals.
  void Literals(std::size_t b, std::size_t e) {
    syms_.resize(e - b);
    ClearCounts();
    for (std::size_t i = b; i < e; i++) {
      syms_[i - b] = {d_[i], 0};
      counts_.c[d_[i]]++;
    }
    sym_from_ = 0;
  }

  void ClearCounts() {
    std::fill(counts_.c, counts_.c + kNC, 0);
    std::fill(counts_.p, counts_.p + kNP, 0);
  }

  // The last parse's symbols.
  const Symbol* Syms() const { return syms_.data() + sym_from_; }
  std::size_t SymCount() const { return syms_.size() - sym_from_; }

  // Writes the symbols as one block, or cut in two (recursively) where that is smaller; the
  // cut is tried at a quarter, half and three quarters. known, when given, holds the symbols'
  // counts (a part's counts are sums its parent made already).
  void WriteSplit(BitWriter& out, const Symbol* s, std::size_t n, int depth,
                  const Freqs* known = nullptr) {
    Freqs counted;
    if (depth < 4 && n >= 2048) {
      // Each quarter counted once; the candidate blocks are sums of quarters.
      Freqs quarter[4];
      for (std::size_t q = 0; q < 4; q++) {
        const std::size_t from = n * q / 4, to = n * (q + 1) / 4;
        Count(s + from, to - from, quarter[q].c, quarter[q].p);
      }
      Freqs& whole = counted;
      whole = quarter[0];
      for (int q = 1; q < 4; q++) whole += quarter[q];
      std::uint64_t best = BlockBits(whole);
      std::size_t cut = 0;
      Freqs head, tail;
      for (std::size_t q = 1; q <= 3; q++) {
        Freqs h = quarter[0], t = quarter[3];
        for (std::size_t k = 1; k < q; k++) h += quarter[k];
        for (std::size_t k = q; k < 3; k++) t += quarter[k];
        const std::uint64_t bits = BlockBits(h) + BlockBits(t);
        if (bits < best) {
          best = bits;
          cut = n * q / 4;
          head = h;
          tail = t;
        }
      }
      if (cut) {
        WriteSplit(out, s, cut, depth + 1, &head);
        WriteSplit(out, s + cut, n - cut, depth + 1, &tail);
        return;
      }
      known = &whole;
    }
    if (!known) {
      Count(s, n, counted.c, counted.p);
      known = &counted;
    }
    Trees t;
    BuildTrees(known->c, known->p, t);
    out.Put(unsigned(n), 16);
    PutTrees(out, t);
    PutSymbols(out, t, s, n);
  }

  const std::uint8_t* d_ = nullptr;
  std::size_t n_ = 0;
  std::int32_t base_ = 0;       // stamp of position 0 in this segment
  std::size_t last_n_ = 0;      // the previous segment's end
  Lh5Options opt_;
  std::vector<std::int32_t> head_;
  std::vector<std::int32_t> head3_;
  std::vector<std::int32_t> prev_;
  std::vector<std::uint32_t> moff_;
  std::vector<Match> matches_;
  std::vector<std::uint32_t> best_;
  std::vector<Symbol> syms_;
  std::size_t sym_from_ = 0;  // the last parse's symbols are syms_[sym_from_, size)
  Freqs counts_;               // their counts (made as they are), and how many are matches
  std::uint32_t matches_made_ = 0;
  std::vector<Symbol> pending_;
};

}  // namespace

// ---- the streaming front ------------------------------------------------------------------

class Lh5Encoder::Impl {
 public:
  Impl(const Lh5Options& o, ByteSink& sink) : seg_(o), sink_(sink) {}

  bool Write(const std::uint8_t* p, std::size_t n) {
    while (n > 0 && ok_) {
      const std::size_t k = std::min(n, start_ + kSegmentBytes - fill_);
      // The buffer grows to a segment and its window only for inputs that long.
      if (fill_ + k > buf_.size())
        buf_.resize(std::min(kWindow + kSegmentBytes, std::max(fill_ + k, 2 * buf_.size())));
      std::memcpy(buf_.data() + fill_, p, k);
      fill_ += k;
      p += k;
      n -= k;
      if (fill_ == start_ + kSegmentBytes) EncodeHeld();
    }
    return ok_;
  }

  bool Finish() {
    if (ok_ && fill_ > start_) EncodeHeld();
    out_.Flush();
    ok_ = out_.Drain(sink_) && ok_;
    return ok_;
  }

  std::uint64_t packed() const { return out_.drained(); }

  void Restart() {
    out_.Reset();
    start_ = fill_ = 0;
    ok_ = true;
  }

 private:
  // Encodes the held segment, then keeps its last 8 KiB as the window of the next.
  void EncodeHeld() {
    ok_ = seg_.Encode(buf_.data(), start_, fill_, out_, sink_) && ok_;
    const std::size_t keep = std::min<std::size_t>(fill_, kWindow);
    std::memmove(buf_.data(), buf_.data() + fill_ - keep, keep);
    start_ = fill_ = keep;
  }

  SegmentEncoder seg_;
  ByteSink& sink_;
  BitWriter out_;
  std::vector<std::uint8_t> buf_;
  std::size_t start_ = 0, fill_ = 0;  // buf_[0, start_) is the window, [start_, fill_) input
  bool ok_ = true;
};

Lh5Encoder::Lh5Encoder(const Lh5Options& options, ByteSink& sink)
    : impl_(std::make_unique<Impl>(options, sink)) {}
Lh5Encoder::~Lh5Encoder() = default;
bool Lh5Encoder::Write(const std::uint8_t* p, std::size_t n) { return impl_->Write(p, n); }
bool Lh5Encoder::Finish() { return impl_->Finish(); }
std::uint64_t Lh5Encoder::packed() const { return impl_->packed(); }
void Lh5Encoder::Restart() { impl_->Restart(); }

std::vector<std::uint8_t> CompressLh5(const std::uint8_t* data, std::size_t size,
                                      const Lh5Options& options) {
  std::vector<std::uint8_t> out;
  MemorySink sink(out);
  Lh5Encoder enc(options, sink);
  enc.Write(data, size);
  enc.Finish();
  return out;
}

}  // namespace nemuris::lzh
