// The LZH format pieces: CRC-16, headers, Huffman code lengths, the -lh5- encoder and the
// shared decoder, and the embedded DOS extractor image. Portable: also run under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "archiver/lh5_encoder.h"
#include "archiver/lzh_archive.h"
#include "archiver/lzh_decode.h"
#include "archiver/sfx_stub.h"
#include "tests/archiver/samples.h"

namespace nemuris::lzh {
namespace {

using testing::Bytes;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Crc16, KnownValues) {
  const struct {
    Bytes data;
    std::uint16_t crc;
  } cases[] = {
      {{}, 0x0000},
      {Of("123456789"), 0xBB3D},
      {Of("a"), 0xE8C1},
      {Of("abc"), 0x9738},
      {Bytes(1000, 0), 0x0000},
  };
  for (const auto& c : cases) EXPECT_EQ(Crc16(c.data.data(), c.data.size()), c.crc);
}

TEST(Crc16, ContinuesAcrossPieces) {
  const Bytes d = Of("123456789");
  const std::uint16_t first = Crc16(d.data(), 4);
  EXPECT_EQ(Crc16(d.data() + 4, 5, first), 0xBB3D);
}

TEST(Crc16, AgreesBitByBitWithThePolynomial) {
  // Crc16 takes eight bytes at a step, and the decoder's check (lzh_crc16) goes through it:
  // every length around a step and every start value must give what the polynomial gives
  // one bit at a time.
  const auto bitwise = [](std::uint16_t crc, const std::uint8_t* p, std::size_t n) {
    unsigned c = crc;
    for (; n > 0; n--) {
      c ^= *p++;
      for (int k = 0; k < 8; k++) c = c & 1 ? (c >> 1) ^ 0xA001u : c >> 1;
    }
    return std::uint16_t(c);
  };
  const Bytes d = testing::Binary(100, 7);
  for (std::size_t n = 0; n <= d.size(); n++)
    for (std::uint16_t start : {std::uint16_t(0), std::uint16_t(0x1234), std::uint16_t(0xFFFF)}) {
      const std::uint8_t* p = d.data() + d.size() - n;
      EXPECT_EQ(Crc16(p, n, start), bitwise(start, p, n)) << n;
      EXPECT_EQ(lzh_crc16(start, p, unsigned(n)), bitwise(start, p, n)) << n;
    }
}

TEST(DosDateTime, Packing) {
  const struct {
    int y, mo, d, h, mi, s;
    std::uint32_t packed;
  } cases[] = {
      {2000, 8, 3, 12, 34, 56, std::uint32_t((20u << 9 | 8u << 5 | 3u) << 16 | (12u << 11 | 34u << 5 | 28u))},
      {1980, 1, 1, 0, 0, 0, std::uint32_t((0u << 9 | 1u << 5 | 1u) << 16)},
      {1970, 6, 1, 10, 0, 0, std::uint32_t((0u << 9 | 1u << 5 | 1u) << 16)},  // before DOS time
      {2001, 2, 3, 4, 5, 7, std::uint32_t((21u << 9 | 2u << 5 | 3u) << 16 | (4u << 11 | 5u << 5 | 3u))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.packed) << c.y << "-" << c.mo;
}

// Raw level-0 header fields of the first member of an archive.
struct RawHeader {
  unsigned size, checksum;
  std::string method;
  std::uint32_t packed, original;
  unsigned time, date, attr, level;
  std::string name;
  unsigned crc;
};

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

RawHeader Parse(const Bytes& a) {
  RawHeader h;
  h.size = a[0];
  h.checksum = a[1];
  h.method.assign(a.begin() + 2, a.begin() + 7);
  h.packed = Le32(a, 7);
  h.original = Le32(a, 11);
  h.time = a[15] | a[16] << 8;
  h.date = a[17] | a[18] << 8;
  h.attr = a[19];
  h.level = a[20];
  h.name.assign(a.begin() + 22, a.begin() + 22 + a[21]);
  h.crc = a[22 + a[21]] | a[23 + a[21]] << 8;
  return h;
}

TEST(Header, Level0Fields) {
  const struct {
    const char* what;
    Bytes data;
    const char* method;
  } cases[] = {
      {"compressible", testing::Text(20000, 1), "-lh5-"},
      {"incompressible", testing::RandomBytes(5000, 2), "-lh0-"},
      {"empty", {}, "-lh0-"},
      {"one byte", {'z'}, "-lh0-"},
  };
  const std::uint32_t when = DosDateTime(2000, 8, 3, 21, 15, 40);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes a;
    MemberSource m;
    m.name = "0.ast";
    m.data = c.data.data();
    m.size = c.data.size();
    m.dos_date_time = when;
    ASSERT_TRUE(AppendMember(a, m));
    AppendEnd(a);
    const RawHeader h = Parse(a);
    EXPECT_EQ(h.size, 22u + 5u);
    unsigned sum = 0;
    for (unsigned i = 2; i < h.size + 2; i++) sum += a[i];
    EXPECT_EQ(h.checksum, sum & 0xFF);
    EXPECT_EQ(h.method, c.method);
    EXPECT_EQ(h.original, c.data.size());
    EXPECT_EQ(h.level, 0u);
    EXPECT_EQ(h.attr, 0x20u);
    EXPECT_EQ(h.name, "0.ast");
    EXPECT_EQ(h.time, when & 0xFFFF);
    EXPECT_EQ(h.date, when >> 16);
    EXPECT_EQ(h.crc, Crc16(c.data.data(), c.data.size()));
    // header, data, end marker: nothing else
    ASSERT_EQ(a.size(), h.size + 2 + h.packed + 1);
    EXPECT_EQ(a.back(), 0);
    if (h.method == "-lh0-") {
      EXPECT_EQ(h.packed, c.data.size());
      EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), a.begin() + h.size + 2));
    } else {
      EXPECT_LT(h.packed, c.data.size());
    }
  }
}

TEST(Header, RejectsBadNames) {
  const Bytes d = {'a'};
  for (const std::string& name : {std::string(), std::string(kMaxNameLength + 1, 'n')}) {
    Bytes a;
    MemberSource m;
    m.name = name;
    m.data = d.data();
    m.size = d.size();
    EXPECT_FALSE(AppendMember(a, m)) << name.size();
    EXPECT_TRUE(a.empty());
  }
  Bytes a;
  MemberSource m;
  m.name = std::string(kMaxNameLength, 'n');
  m.data = d.data();
  m.size = d.size();
  EXPECT_TRUE(AppendMember(a, m));
}

TEST(Header, ReadBackGivesWhatWasWritten) {
  const Bytes x = testing::Text(3000, 9), y = testing::RandomBytes(777, 10);
  Bytes a;
  MemberSource m;
  m.name = "x.txt";
  m.data = x.data();
  m.size = x.size();
  m.dos_date_time = DosDateTime(1999, 12, 31, 23, 59, 58);
  ASSERT_TRUE(AppendMember(a, m));
  m.name = "y.bin";
  m.data = y.data();
  m.size = y.size();
  ASSERT_TRUE(AppendMember(a, m));
  AppendEnd(a);
  std::vector<Member> got;
  ASSERT_EQ(ReadArchive(a.data(), a.size(), 0, &got), ReadResult::kOk);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "x.txt");
  EXPECT_EQ(got[0].method, "-lh5-");
  EXPECT_EQ(got[0].data, x);
  EXPECT_EQ(got[0].dos_date, DosDateTime(1999, 12, 31, 0, 0, 0) >> 16);
  EXPECT_EQ(got[0].dos_time, (23 << 11 | 59 << 5 | 29));
  EXPECT_EQ(got[1].name, "y.bin");
  EXPECT_EQ(got[1].method, "-lh0-");
  EXPECT_EQ(got[1].data, y);
}

// ---- Huffman code lengths ----------------------------------------------------------------

TEST(HuffmanLengths, CompleteAndWithinLimit) {
  std::vector<std::vector<std::uint32_t>> cases;
  cases.push_back({5, 5});
  cases.push_back({1, 0, 0, 7, 3});
  std::vector<std::uint32_t> fib(40);
  fib[0] = fib[1] = 1;
  for (std::size_t i = 2; i < fib.size(); i++) fib[i] = fib[i - 1] + fib[i - 2];
  cases.push_back(fib);  // unlimited depth would be 39
  std::vector<std::uint32_t> wide(510);
  testing::Random r(3);
  for (auto& f : wide) f = r.Below(3) ? r.Below(100000) : 0;
  cases.push_back(wide);
  for (std::size_t c = 0; c < cases.size(); c++) {
    const auto& f = cases[c];
    std::vector<std::uint8_t> len(f.size());
    HuffmanLengths(f.data(), int(f.size()), 16, len.data());
    std::uint64_t kraft = 0;
    for (std::size_t i = 0; i < f.size(); i++) {
      EXPECT_LE(len[i], 16) << c;
      EXPECT_EQ(len[i] == 0, f[i] == 0) << "case " << c << " symbol " << i;
      if (len[i]) kraft += std::uint64_t(1) << (16 - len[i]);
    }
    EXPECT_EQ(kraft, 1u << 16) << "case " << c;
  }
}

TEST(HuffmanLengths, FrequentSymbolsGetShorterCodes) {
  const std::uint32_t f[] = {100, 1, 50, 2, 25};
  std::uint8_t len[5];
  HuffmanLengths(f, 5, 16, len);
  EXPECT_LE(len[0], len[2]);
  EXPECT_LE(len[2], len[4]);
  EXPECT_LE(len[4], len[3]);
  EXPECT_LE(len[3], len[1]);
}

TEST(HuffmanLengths, OneSymbolNeedsNoBits) {
  const std::uint32_t f[] = {0, 9, 0};
  std::uint8_t len[3];
  HuffmanLengths(f, 3, 16, len);
  EXPECT_EQ(len[0] + len[1] + len[2], 0);
}

// ---- encoder and decoder -----------------------------------------------------------------

struct Collect {
  const Bytes* in;
  std::size_t pos = 0;
  Bytes out;
};

int ReadFrom(void* ctx, unsigned char* buf, unsigned len) {
  auto* c = static_cast<Collect*>(ctx);
  const std::size_t n = std::min<std::size_t>(len, c->in->size() - c->pos);
  std::memcpy(buf, c->in->data() + c->pos, n);
  c->pos += n;
  return int(n);
}

int WriteTo(void* ctx, const unsigned char* buf, unsigned len) {
  static_cast<Collect*>(ctx)->out.insert(static_cast<Collect*>(ctx)->out.end(), buf, buf + len);
  return 0;
}

// Decodes a -lh5- stream with the shared decoder; returns its result code.
int Decode(const Bytes& packed, std::size_t original, Bytes* out, unsigned short* crc,
           int dicbit = 13) {
  auto d = std::make_unique<lzh_decoder>();
  Collect c;
  c.in = &packed;
  const int r = lzh_decode(d.get(), dicbit, std::uint32_t(packed.size()), std::uint32_t(original),
                           ReadFrom, WriteTo, &c, crc);
  *out = std::move(c.out);
  return r;
}

Bytes Sentences(std::size_t n) { return testing::Text(n, 77); }

TEST(Lh5, RoundTripsEverySample) {
  auto samples = testing::StandardSamples();
  samples.push_back({"window edge", Bytes(8193, 0)});
  samples.push_back({"period 8192", [] {
                       Bytes b = testing::RandomBytes(8192, 12);
                       Bytes r;
                       for (int k = 0; k < 5; k++) r.insert(r.end(), b.begin(), b.end());
                       return r;
                     }()});
  samples.push_back({"all byte values", [] {
                       Bytes b;
                       for (int k = 0; k < 300; k++) b.push_back(std::uint8_t(k * 7));
                       return b;
                     }()});
  samples.push_back({"two segments", testing::Binary((1 << 20) + 12345, 13)});
  for (const auto& s : samples) {
    SCOPED_TRACE(s.name);
    const Bytes packed = CompressLh5(s.data.data(), s.data.size());
    Bytes out;
    unsigned short crc = 0;
    ASSERT_EQ(Decode(packed, s.data.size(), &out, &crc), LZH_OK);
    EXPECT_TRUE(out == s.data);
    EXPECT_EQ(crc, Crc16(s.data.data(), s.data.size()));
  }
}

TEST(Lh5, CompressesWhatRepeats) {
  const struct {
    const char* what;
    Bytes data;
    double at_most;  // packed / original
  } cases[] = {
      {"text", Sentences(200000), 0.40},
      {"runs", testing::Runs(300000), 0.01},
      {"binary", testing::Binary(200000, 8), 0.6},
  };
  for (const auto& c : cases) {
    const Bytes p = CompressLh5(c.data.data(), c.data.size());
    EXPECT_LT(double(p.size()), c.at_most * double(c.data.size())) << c.what;
  }
}

TEST(Lh5, SameOutputWhateverTheWritePieces) {
  // Three segments and a bit, fed whole, in odd pieces, and a byte at a time near the cuts.
  const Bytes d = testing::Binary(3 * (1 << 20) + 5, 21);
  const Bytes whole = CompressLh5(d.data(), d.size());
  for (std::size_t piece : {std::size_t(1) << 20, std::size_t(65537), std::size_t(777)}) {
    Bytes out;
    MemorySink sink(out);
    Lh5Encoder enc(Lh5Options(), sink);
    for (std::size_t at = 0; at < d.size(); at += piece)
      ASSERT_TRUE(enc.Write(d.data() + at, std::min(piece, d.size() - at)));
    ASSERT_TRUE(enc.Finish());
    EXPECT_EQ(enc.packed(), out.size());
    EXPECT_TRUE(out == whole) << piece;
  }
}

TEST(Lh5, OptionsChangeTheParseNotTheFormat) {
  const Bytes d = Sentences(100000);
  const Lh5Options variants[] = {{1, 3, 1}, {8, 16, 1}, {200, 256, 3}};
  for (const auto& o : variants) {
    const Bytes p = CompressLh5(d.data(), d.size(), o);
    Bytes out;
    unsigned short crc;
    ASSERT_EQ(Decode(p, d.size(), &out, &crc), LZH_OK) << o.chain_depth;
    EXPECT_TRUE(out == d);
  }
}

TEST(Lh5, EveryZeroRunOfTheCodeLengthTable) {
  // The literal and length code's lengths are sent with runs of unused symbols coded three
  // ways (one or two single zeros, 3..18 in 4 bits, 20..531 in 9 bits, 19 as one zero and
  // 18): a run coded wrong loses every archive whose block has such a gap. Bytes 0 and z + 1
  // only, so the one block's table has exactly z zeros between them; the decoder must give
  // the data back and hold that gap.
  std::vector<int> runs;
  for (int z = 1; z <= 40; z++) runs.push_back(z);
  for (int z : {60, 128, 254}) runs.push_back(z);
  for (int z : runs) {
    SCOPED_TRACE(z);
    testing::Random r(std::uint32_t(z) * 31u + 7u);
    Bytes d = {0, std::uint8_t(z + 1)};
    while (d.size() < 200) d.push_back(r.Below(2) ? std::uint8_t(z + 1) : 0);
    const Bytes packed = CompressLh5(d.data(), d.size());
    auto dec = std::make_unique<lzh_decoder>();
    Collect c;
    c.in = &packed;
    unsigned short crc = 0;
    ASSERT_EQ(lzh_decode(dec.get(), 13, std::uint32_t(packed.size()), std::uint32_t(d.size()),
                         ReadFrom, WriteTo, &c, &crc),
              LZH_OK);
    EXPECT_TRUE(c.out == d);
    EXPECT_EQ(crc, Crc16(d.data(), d.size()));
    int gap = 0;
    while (1 + gap < LZH_NC && dec->clen[1 + gap] == 0) gap++;
    EXPECT_NE(dec->clen[0], 0);
    EXPECT_EQ(gap, z) << "the block's table does not hold the gap under test";
  }
}

TEST(Decoder, TruncatedStreamIsReported) {
  const Bytes d = Sentences(50000);
  const Bytes p = CompressLh5(d.data(), d.size());
  for (std::size_t keep : {std::size_t(0), std::size_t(1), std::size_t(10), p.size() / 2, p.size() - 2}) {
    const Bytes cut(p.begin(), p.begin() + keep);
    Bytes out;
    unsigned short crc;
    EXPECT_EQ(Decode(cut, d.size(), &out, &crc), LZH_E_TRUNC) << keep;
  }
}

TEST(Decoder, DamageIsReportedOrCaughtByCrc) {
  const Bytes d = Sentences(40000);
  const Bytes p = CompressLh5(d.data(), d.size());
  const std::uint16_t want = Crc16(d.data(), d.size());
  int caught = 0;
  for (std::size_t at = 0; at < p.size(); at += p.size() / 97 + 1) {
    Bytes bad = p;
    bad[at] ^= 0x10;
    Bytes out;
    unsigned short crc = 0;
    const int r = Decode(bad, d.size(), &out, &crc);
    const bool detected = r != LZH_OK || crc != want || out != d;
    EXPECT_TRUE(detected) << "flip at " << at;
    caught += detected;
    EXPECT_LE(out.size(), d.size());
  }
  EXPECT_GT(caught, 0);
}

TEST(Decoder, MethodsAndWindows) {
  const struct {
    const char* id;
    int dicbit;
  } cases[] = {{"-lh0-", 0}, {"-lz4-", 0}, {"-lh4-", 12}, {"-lh5-", 13}, {"-lh6-", 15},
               {"-lh7-", 16}, {"-lh1-", -1}, {"-lzs-", -1}, {"lh5--", -1}};
  for (const auto& c : cases) EXPECT_EQ(lzh_method_dicbit(c.id), c.dicbit) << c.id;
  // a window size that no method has
  const Bytes d = Sentences(30000);
  const Bytes p = CompressLh5(d.data(), d.size());
  Bytes out;
  unsigned short crc;
  EXPECT_EQ(Decode(p, d.size(), &out, &crc, 10), LZH_E_METHOD);
}

void FixChecksum(Bytes& a) {
  unsigned sum = 0;
  for (unsigned i = 2; i < a[0] + 2u; i++) sum += a[i];
  a[1] = std::uint8_t(sum);
}

TEST(ReadArchive, ReportsEachKindOfDamage) {
  const Bytes x = Sentences(20000);
  Bytes a;
  MemberSource m;
  m.name = "x.txt";
  m.data = x.data();
  m.size = x.size();
  ASSERT_TRUE(AppendMember(a, m));
  AppendEnd(a);
  const RawHeader h = Parse(a);
  const std::size_t data_at = h.size + 2;
  struct Case {
    const char* what;
    Bytes image;
    ReadResult want;
  };
  std::vector<Case> cases;
  cases.push_back({"intact", a, ReadResult::kOk});
  cases.push_back({"no end marker", Bytes(a.begin(), a.end() - 1), ReadResult::kTruncated});
  cases.push_back({"cut in the data", Bytes(a.begin(), a.begin() + data_at + 100), ReadResult::kTruncated});
  cases.push_back({"cut in the header", Bytes(a.begin(), a.begin() + 10), ReadResult::kTruncated});
  Bytes sum = a;
  sum[1] ^= 1;
  cases.push_back({"header checksum", sum, ReadResult::kBadHeader});
  Bytes crc = a;
  crc[data_at - 1] ^= 0x40;
  FixChecksum(crc);
  cases.push_back({"wrong CRC", crc, ReadResult::kCrcMismatch});
  Bytes method = a;
  method[5] = '9';
  FixChecksum(method);
  cases.push_back({"unknown method", method, ReadResult::kUnsupported});
  for (const auto& c : cases) {
    std::vector<Member> got;
    EXPECT_EQ(ReadArchive(c.image.data(), c.image.size(), 0, &got), c.want) << c.what;
  }
}

// ---- the embedded DOS extractor ----------------------------------------------------------

TEST(SfxStub, MzHeaderLoadsOnlyTheImage) {
  ASSERT_GE(kSfxStubSize, 64u);
  EXPECT_LE(kSfxStubSize, 16384u);
  const unsigned char* s = kSfxStub;
  auto w = [&](int at) { return unsigned(s[at] | s[at + 1] << 8); };
  EXPECT_EQ(s[0], 'M');
  EXPECT_EQ(s[1], 'Z');
  const unsigned last = w(2), pages = w(4);
  EXPECT_EQ(std::size_t(pages) * 512 - (last ? 512 - last : 0), kSfxStubSize);
  EXPECT_EQ(w(6), 0u);       // no relocations
  EXPECT_EQ(w(8), 2u);       // 32-byte header
  EXPECT_EQ(w(0x0E), 0xFFF0u);  // SS
  EXPECT_EQ(w(0x10), 0xFFFEu);  // SP
  EXPECT_EQ(w(0x14), 0x0100u);  // IP
  EXPECT_EQ(w(0x16), 0xFFF0u);  // CS
  EXPECT_LT(w(0x18), 0x40u);    // plain DOS program, no new-style header
  EXPECT_GE(w(0x0A), 0x1000u);  // room for a 64 KiB data segment
}

}  // namespace
}  // namespace nemuris::lzh
