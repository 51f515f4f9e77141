#include "archiver/lzh_archive.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "archiver/lzh_decode.h"

namespace nemuris::lzh {

std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
  while (size > 0) {
    const unsigned n = unsigned(std::min<std::size_t>(size, 1u << 30));
    crc = lzh_crc16(crc, data, n);
    data += n;
    size -= n;
  }
  return crc;
}

std::uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (1u << 5 | 1u) << 16;
  if (year > 2107) return std::uint32_t((127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u));
  const std::uint32_t date = std::uint32_t(year - 1980) << 9 | std::uint32_t(month) << 5 | std::uint32_t(day);
  const std::uint32_t time = std::uint32_t(hour) << 11 | std::uint32_t(minute) << 5 | std::uint32_t(second / 2);
  return date << 16 | time;
}

namespace {

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(std::uint8_t(x));
  v.push_back(std::uint8_t(x >> 8));
}

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

bool AppendMember(std::vector<std::uint8_t>& archive, const MemberSource& m,
                  const Lh5Options& options) {
  if (m.name.empty() || m.name.size() > kMaxNameLength) return false;
  if (std::uint64_t(m.size) >= (std::uint64_t(1) << 31)) return false;
  std::vector<std::uint8_t> packed;
  const char* method = "-lh0-";
  if (m.size > 0) {
    packed = CompressLh5(m.data, m.size, options);
    if (packed.size() < m.size) method = "-lh5-";
  }
  const bool stored = method[3] == '0';
  const std::uint32_t packed_size = std::uint32_t(stored ? m.size : packed.size());
  const std::uint16_t crc = Crc16(m.data, m.size);

  std::vector<std::uint8_t> h;
  h.push_back(0);  // header size, below
  h.push_back(0);  // checksum, below
  h.insert(h.end(), method, method + 5);
  Put32(h, packed_size);
  Put32(h, std::uint32_t(m.size));
  Put16(h, m.dos_date_time & 0xFFFF);
  Put16(h, m.dos_date_time >> 16);
  h.push_back(0x20);  // attribute: archive
  h.push_back(0);     // level 0
  h.push_back(std::uint8_t(m.name.size()));
  h.insert(h.end(), m.name.begin(), m.name.end());
  Put16(h, crc);
  h[0] = std::uint8_t(h.size() - 2);
  unsigned sum = 0;
  for (std::size_t i = 2; i < h.size(); i++) sum += h[i];
  h[1] = std::uint8_t(sum);

  archive.insert(archive.end(), h.begin(), h.end());
  if (stored) archive.insert(archive.end(), m.data, m.data + m.size);
  else archive.insert(archive.end(), packed.begin(), packed.end());
  return true;
}

void AppendEnd(std::vector<std::uint8_t>& archive) { archive.push_back(0); }

const char* ReadResultText(ReadResult r) {
  switch (r) {
    case ReadResult::kOk: return "ok";
    case ReadResult::kBadHeader: return "damaged header";
    case ReadResult::kTruncated: return "archive truncated";
    case ReadResult::kBadData: return "damaged data";
    case ReadResult::kCrcMismatch: return "CRC error";
    case ReadResult::kUnsupported: return "unsupported method";
  }
  return "?";
}

namespace {

struct Source {
  const std::uint8_t* p;
  std::size_t size, pos;
  std::vector<std::uint8_t>* sink;
};

int SourceRead(void* ctx, unsigned char* buf, unsigned len) {
  Source* s = static_cast<Source*>(ctx);
  const std::size_t n = std::min<std::size_t>(len, s->size - s->pos);
  std::memcpy(buf, s->p + s->pos, n);
  s->pos += n;
  return int(n);
}

int SinkWrite(void* ctx, const unsigned char* buf, unsigned len) {
  Source* s = static_cast<Source*>(ctx);
  if (s->sink) s->sink->insert(s->sink->end(), buf, buf + len);
  return 0;
}

ReadResult FromCode(int r) {
  switch (r) {
    case LZH_E_TRUNC: return ReadResult::kTruncated;
    case LZH_E_METHOD: return ReadResult::kUnsupported;
    case LZH_E_HEADER: return ReadResult::kBadHeader;
    default: return ReadResult::kBadData;
  }
}

}  // namespace

ReadResult ReadArchive(const std::uint8_t* image, std::size_t size, std::size_t offset,
                       std::vector<Member>* members, bool keep_data, std::string* failed_name) {
  members->clear();
  if (offset > size) return ReadResult::kTruncated;
  Source src{image, size, offset, nullptr};
  auto dec = std::make_unique<lzh_decoder>();
  auto hdr = std::make_unique<lzh_member>();
  for (;;) {
    const std::size_t at = src.pos;
    const int r = lzh_read_header(hdr.get(), SourceRead, &src);
    if (r == 0) return ReadResult::kOk;
    if (r == 2) return ReadResult::kTruncated;
    if (r < 0) return FromCode(r);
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
    m.header_offset = at;
    if (failed_name) *failed_name = m.name;
    if (hdr->dicbit < 0) return ReadResult::kUnsupported;
    if (size - src.pos < m.packed) return ReadResult::kTruncated;
    src.sink = keep_data ? &m.data : nullptr;
    if (keep_data) m.data.reserve(m.original);
    unsigned short crc = 0;
    const int d = lzh_decode(dec.get(), hdr->dicbit, hdr->packed, hdr->original, SourceRead,
                             SinkWrite, &src, &crc);
    if (d != LZH_OK) return FromCode(d);
    if (m.has_crc && crc != m.crc) return ReadResult::kCrcMismatch;
    members->push_back(std::move(m));
  }
}

}  // namespace nemuris::lzh
