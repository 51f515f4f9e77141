// Fuzz target: archive images through the header reader and the decoder, and raw bit
// streams through the decoder with each window size. Built by tools/fuzz.sh.
// Members are decoded only up to 256 KiB of output: a code of zero-length symbols can make
// a few bytes decode to gigabytes, which is valid and only slows the fuzzer down.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "archiver/lzh_archive.h"
#include "archiver/lzh_decode.h"

namespace {

struct Input {
  const std::uint8_t* p;
  std::size_t n, pos;
  std::size_t written;
  std::uint32_t limit;
};

int Read(void* ctx, unsigned char* buf, unsigned len) {
  auto* in = static_cast<Input*>(ctx);
  const std::size_t k = len < in->n - in->pos ? len : in->n - in->pos;
  std::memcpy(buf, in->p + in->pos, k);
  in->pos += k;
  return int(k);
}

int Write(void* ctx, const unsigned char*, unsigned len) {
  auto* in = static_cast<Input*>(ctx);
  in->written += len;
  return in->written > in->limit;  // the decoder must never write past the original size
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lzh_decoder* d = new lzh_decoder;
  const std::uint32_t kMaxOutput = 1u << 18;

  // As an archive image: the header reader, then each member's data.
  bool bounded = false;  // every member small, the end marker reached
  {
    Input in{data, size, 0, 0, 0};
    lzh_member m;
    for (int k = 0; k < 16; k++) {
      const int h = lzh_read_header(&m, Read, &in);
      if (h == 0) bounded = true;
      if (h != 1) break;
      if (m.name_len > LZH_NAME_MAX || m.name[m.name_len] != 0) __builtin_trap();
      if (m.original > kMaxOutput || m.dicbit < 0) break;
      in.written = 0;
      in.limit = m.original;
      unsigned short crc;
      const std::size_t at = in.pos;
      const int r = lzh_decode(d, m.dicbit, m.packed, m.original, Read, Write, &in, &crc);
      if (r != LZH_OK) break;
      if (in.written != m.original || in.pos - at > m.packed) __builtin_trap();
    }
  }
  // Then through the library's reader (all members, CRCs).
  if (bounded) {
    std::vector<nemuris::lzh::Member> members;
    nemuris::lzh::ReadArchive(data, size, 0, &members, false);
  }

  // As a raw member: 1 byte method, 3 bytes original size, then the stream.
  if (size >= 4) {
    static const int dicbits[] = {0, 12, 13, 15, 16};
    const int dicbit = dicbits[data[0] % 5];
    const std::uint32_t original = (data[1] | data[2] << 8 | data[3] << 16) & (kMaxOutput - 1);
    Input in{data + 4, size - 4, 0, 0, original};
    unsigned short crc;
    const int r = lzh_decode(d, dicbit, std::uint32_t(size - 4), original, Read, Write, &in, &crc);
    if (r == LZH_OK && in.written != original) __builtin_trap();
    if (in.pos > size - 4) __builtin_trap();
  }
  return 0;
}
