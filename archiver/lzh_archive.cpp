#include "archiver/lzh_archive.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "archiver/lzh_decode.h"

namespace nemuris::lzh {

namespace {

// CRC-16 (polynomial 0xA001, reflected) eight bytes at a step: table k gives the effect of a
// byte followed by k zero bytes. The decoder's check uses it too (lzh_crc16 below); the DOS
// self-extractor has its own bytewise one, which gives the same values.
struct CrcTables {
  std::uint16_t t[8][256];
  constexpr CrcTables() : t() {
    for (unsigned b = 0; b < 256; b++) {
      unsigned c = b;
      for (int k = 0; k < 8; k++) c = c & 1 ? (c >> 1) ^ 0xA001u : c >> 1;
      t[0][b] = std::uint16_t(c);
    }
    for (int k = 1; k < 8; k++)
      for (unsigned b = 0; b < 256; b++)
        t[k][b] = std::uint16_t((t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF]);
  }
};
constexpr CrcTables kCrc;

}  // namespace

std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
  unsigned c = crc;
  for (; size >= 8; size -= 8, data += 8) {
    c ^= unsigned(data[0]) | unsigned(data[1]) << 8;
    c = kCrc.t[7][c & 0xFF] ^ kCrc.t[6][c >> 8] ^ kCrc.t[5][data[2]] ^ kCrc.t[4][data[3]] ^
        kCrc.t[3][data[4]] ^ kCrc.t[2][data[5]] ^ kCrc.t[1][data[6]] ^ kCrc.t[0][data[7]];
  }
  for (; size > 0; size--) c = (c >> 8) ^ kCrc.t[0][(c ^ *data++) & 0xFF];
  return std::uint16_t(c);
}

std::uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (1u << 5 | 1u) << 16;
  if (year > 2107) return std::uint32_t((127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u));
  const std::uint32_t date = std::uint32_t(year - 1980) << 9 | std::uint32_t(month) << 5 | std::uint32_t(day);
  const std::uint32_t time = std::uint32_t(hour) << 11 | std::uint32_t(minute) << 5 | std::uint32_t(second / 2);
  return date << 16 | time;
}

// ---- memory streams -----------------------------------------------------------------------

long MemorySource::Read(std::uint8_t* buf, std::size_t n) {
  const std::size_t k = std::min(n, n_ - pos_);
  if (k) std::memcpy(buf, p_ + pos_, k);
  pos_ += k;
  return long(k);
}

long BufferedSource::Read(std::uint8_t* buf, std::size_t n) {
  if (pos_ == end_) {
    if (n >= buf_.size()) return in_.Read(buf, n);
    const long got = in_.Read(buf_.data(), buf_.size());
    if (got <= 0) return got;
    pos_ = 0;
    end_ = std::size_t(got);
  }
  const std::size_t k = std::min(n, end_ - pos_);
  std::memcpy(buf, buf_.data() + pos_, k);
  pos_ += k;
  return long(k);
}

bool BufferedSource::Rewind() {
  pos_ = end_ = 0;
  return in_.Rewind();
}

bool MemorySink::Write(const std::uint8_t* p, std::size_t n) {
  const std::size_t over = std::min(n, v_.size() - pos_);
  std::copy(p, p + over, v_.begin() + std::ptrdiff_t(pos_));
  v_.insert(v_.end(), p + over, p + n);
  pos_ += n;
  return true;
}

bool MemorySink::Seek(std::uint64_t offset) {
  if (offset > v_.size() - base_) return false;
  pos_ = base_ + std::size_t(offset);
  return true;
}

// ---- writing ------------------------------------------------------------------------------

namespace {

void Put16(std::uint8_t* p, std::uint32_t x) {
  p[0] = std::uint8_t(x);
  p[1] = std::uint8_t(x >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t x) {
  Put16(p, x & 0xFFFF);
  Put16(p + 2, x >> 16);
}

// A level-0 header, built where it is written from (no allocation for each member).
struct MemberHeader {
  std::uint8_t bytes[24 + kMaxNameLength];
  std::size_t size = 0;
};

void Header(const char* method, std::uint32_t packed, std::uint32_t original,
            std::uint32_t dos_date_time, const std::string& name, std::uint16_t crc,
            MemberHeader* out) {
  std::uint8_t* const h = out->bytes;
  std::memcpy(h + 2, method, 5);
  Put32(h + 7, packed);
  Put32(h + 11, original);
  Put16(h + 15, dos_date_time & 0xFFFF);
  Put16(h + 17, dos_date_time >> 16);
  h[19] = 0x20;  // attribute: archive
  h[20] = 0;     // level 0
  h[21] = std::uint8_t(name.size());
  std::memcpy(h + 22, name.data(), name.size());
  Put16(h + 22 + name.size(), crc);
  const std::size_t size = 24 + name.size();
  h[0] = std::uint8_t(size - 2);  // header size
  unsigned sum = 0;
  for (std::size_t i = 2; i < size; i++) sum += h[i];
  h[1] = std::uint8_t(sum);  // checksum
  out->size = size;
}

constexpr std::size_t kReadPiece = 64 * 1024;

}  // namespace

ArchiveWriter::ArchiveWriter(ByteSink& out, const Lh5Options& options, std::uint64_t offset)
    : out_(out), enc_(options, out), offset_(offset), buf_(kReadPiece) {}

WriteResult ArchiveWriter::Add(const std::string& name, std::uint32_t dos_date_time,
                               ByteSource& in, WrittenMember* written) {
  if (name.empty() || name.size() > kMaxNameLength) return WriteResult::kBadName;
  const std::uint64_t at = offset_;
  MemberHeader h;
  Header("-lh5-", 0, 0, dos_date_time, name, 0, &h);
  const std::uint64_t data_at = at + h.size;
  if (!out_.Write(h.bytes, h.size)) return WriteResult::kWriteError;
  enc_.Restart();
  std::uint64_t total = 0;
  std::uint16_t crc = 0;
  for (;;) {
    const long got = in.Read(buf_.data(), buf_.size());
    if (got < 0) return WriteResult::kReadError;
    if (got == 0) break;
    total += std::uint64_t(got);
    if (total > kMaxMemberSize) return WriteResult::kTooLarge;
    crc = Crc16(buf_.data(), std::size_t(got), crc);
    if (!enc_.Write(buf_.data(), std::size_t(got))) return WriteResult::kWriteError;
  }
  if (!enc_.Finish()) return WriteResult::kWriteError;
  const std::uint64_t packed = enc_.packed();
  const bool stored = total == 0 || packed >= total;
  const char* method = stored ? "-lh0-" : "-lh5-";
  Header(method, std::uint32_t(stored ? total : packed), std::uint32_t(total), dos_date_time,
         name, crc, &h);
  if (!out_.Seek(at) || !out_.Write(h.bytes, h.size)) return WriteResult::kWriteError;
  if (stored) {
    // The data again, as it is. The file must not have changed in between.
    if (!in.Rewind()) return WriteResult::kReadError;
    std::uint64_t again = 0;
    std::uint16_t crc2 = 0;
    for (;;) {
      const long got = in.Read(buf_.data(), buf_.size());
      if (got < 0) return WriteResult::kReadError;
      if (got == 0) break;
      again += std::uint64_t(got);
      if (again > total) return WriteResult::kReadError;
      crc2 = Crc16(buf_.data(), std::size_t(got), crc2);
      if (!out_.Write(buf_.data(), std::size_t(got))) return WriteResult::kWriteError;
    }
    if (again != total || crc2 != crc) return WriteResult::kReadError;
    offset_ = data_at + total;
  } else {
    offset_ = data_at + packed;
    if (!out_.Seek(offset_)) return WriteResult::kWriteError;
  }
  if (written) {
    written->name = name;
    written->method = method;
    written->original = std::uint32_t(total);
    written->packed = std::uint32_t(stored ? total : packed);
    written->crc = crc;
  }
  return WriteResult::kOk;
}

bool ArchiveWriter::End() {
  const std::uint8_t zero = 0;
  if (!out_.Write(&zero, 1)) return false;
  offset_++;
  return true;
}

bool AppendMember(std::vector<std::uint8_t>& archive, const MemberSource& m,
                  const Lh5Options& options) {
  if (m.name.empty() || m.name.size() > kMaxNameLength) return false;
  if (std::uint64_t(m.size) > kMaxMemberSize) return false;
  const std::size_t before = archive.size();
  MemorySink sink(archive);
  ArchiveWriter w(sink, options);
  MemorySource in(m.data, m.size);
  if (w.Add(m.name, m.dos_date_time, in) != WriteResult::kOk) {
    archive.resize(before);
    return false;
  }
  archive.resize(before + std::size_t(w.offset()));
  return true;
}

void AppendEnd(std::vector<std::uint8_t>& archive) { archive.push_back(0); }

// ---- reading ------------------------------------------------------------------------------

const char* ReadResultText(ReadResult r) {
  switch (r) {
    case ReadResult::kOk: return "ok";
    case ReadResult::kBadHeader: return "damaged header";
    case ReadResult::kTruncated: return "archive truncated";
    case ReadResult::kBadData: return "damaged data";
    case ReadResult::kCrcMismatch: return "CRC error";
    case ReadResult::kUnsupported: return "unsupported method";
    case ReadResult::kReadError: return "read error";
  }
  return "?";
}

std::string ReadFailure::Describe() const {
  if (!name.empty()) return name;
  const std::string at = "the header at byte " + std::to_string(offset);
  return after.empty() ? at + ", the first one" : at + ", after " + after;
}

namespace {

struct Reader {
  ByteSource& in;
  std::uint64_t pos;      // bytes read so far
  bool ended = false;     // the source gave 0
  bool failed = false;    // the source gave -1
  std::vector<std::uint8_t>* keep = nullptr;
};

int ReaderRead(void* ctx, unsigned char* buf, unsigned len) {
  Reader* r = static_cast<Reader*>(ctx);
  const long got = r->in.Read(buf, len);
  if (got < 0) {
    r->failed = true;
    return -1;
  }
  if (got == 0) r->ended = true;
  r->pos += std::uint64_t(got);
  return int(got);
}

int ReaderWrite(void* ctx, const unsigned char* buf, unsigned len) {
  Reader* r = static_cast<Reader*>(ctx);
  if (r->keep) r->keep->insert(r->keep->end(), buf, buf + len);
  return 0;
}

ReadResult FromCode(int r, const Reader& rd) {
  if (rd.failed) return ReadResult::kReadError;
  if (rd.ended) return ReadResult::kTruncated;
  switch (r) {
    case LZH_E_TRUNC: return ReadResult::kTruncated;
    case LZH_E_METHOD: return ReadResult::kUnsupported;
    case LZH_E_HEADER: return ReadResult::kBadHeader;
    default: return ReadResult::kBadData;
  }
}

}  // namespace

ReadResult ReadArchive(ByteSource& in, MemberVisitor& each, bool keep_data,
                       ReadFailure* failure, std::uint64_t start_offset) {
  Reader rd{in, start_offset};
  auto dec = std::make_unique<lzh_decoder>();
  auto hdr = std::make_unique<lzh_member>();
  ReadFailure where;
  std::string last;  // the name of the last member read intact
  ReadResult result = ReadResult::kOk;
  for (;;) {
    where = ReadFailure();
    where.offset = rd.pos;
    where.after = last;
    const int r = lzh_read_header(hdr.get(), ReaderRead, &rd);
    if (r == 0) break;
    if (r == 2) {
      result = rd.failed ? ReadResult::kReadError : ReadResult::kTruncated;
      break;
    }
    if (r < 0) {
      result = FromCode(r, rd);
      break;
    }
    Member m;
    m.name.assign(hdr->name, hdr->name_len);
    m.method = hdr->method;
    m.level = hdr->level;
    m.packed = hdr->packed;
    m.original = hdr->original;
    m.dos_time = std::uint16_t(hdr->dos_time);
    m.dos_date = std::uint16_t(hdr->dos_date);
    m.unix_time = hdr->unix_time;
    m.has_unix_time = hdr->has_unix_time != 0;
    m.attr = hdr->attr;
    m.crc = hdr->crc;
    m.has_crc = hdr->has_crc != 0;
    m.header_offset = where.offset;
    where.name = m.name.empty() ? "(no name)" : m.name;
    if (hdr->dicbit < 0) {
      result = ReadResult::kUnsupported;
      break;
    }
    rd.keep = keep_data ? &m.data : nullptr;
    if (keep_data) m.data.reserve(std::min<std::uint32_t>(m.original, 1u << 24));
    const std::uint64_t data_at = rd.pos;
    unsigned short crc = 0;
    const int d = lzh_decode(dec.get(), hdr->dicbit, hdr->packed, hdr->original, ReaderRead,
                             ReaderWrite, &rd, &crc);
    if (d != LZH_OK) {
      result = FromCode(d, rd);
      break;
    }
    if (rd.pos - data_at < m.packed) {  // the data ends early, though it decoded
      result = ReadResult::kTruncated;
      break;
    }
    if (m.has_crc && crc != m.crc) {
      result = ReadResult::kCrcMismatch;
      break;
    }
    last = m.name;
    each.Take(std::move(m));
  }
  if (result != ReadResult::kOk && failure) *failure = where;
  return result;
}

ReadResult ReadArchive(ByteSource& in, std::vector<Member>* members, bool keep_data,
                       ReadFailure* failure, std::uint64_t start_offset) {
  struct Into : MemberVisitor {
    std::vector<Member>* list;
    void Take(Member&& m) override { list->push_back(std::move(m)); }
  } into;
  into.list = members;
  members->clear();
  return ReadArchive(in, into, keep_data, failure, start_offset);
}

ReadResult ReadArchive(const std::uint8_t* image, std::size_t size, std::size_t offset,
                       std::vector<Member>* members, bool keep_data, ReadFailure* failure) {
  members->clear();
  if (offset > size) return ReadResult::kTruncated;
  MemorySource in(image + offset, size - offset);
  return ReadArchive(in, members, keep_data, failure, offset);
}

}  // namespace nemuris::lzh

// The decoder's CRC-16 (lzh_decode.h) in the hosted builds: the same tables, eight bytes a step.
extern "C" unsigned short lzh_crc16(unsigned short crc, const unsigned char* p, unsigned len) {
  return nemuris::lzh::Crc16(p, len, crc);
}
