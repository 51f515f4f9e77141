// The property the round-trip fuzz target checks, shared with the ordinary tests that replay
// part of its corpus: whatever the bytes and the encoder options, encoder, archive writer,
// reader and decoder give the same bytes and CRC back.
//
// Input layout: byte 0 chain depth, byte 1 nice length, byte 2 passes and member count, byte
// 3 the size of the pieces the members are read in; the rest is the data, cut into up to four
// members at points taken from the data's length.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archiver/lzh_archive.h"

namespace nemuris::lzh::fuzz {

// Reads a buffer in pieces of a fixed size, so that the writer sees short reads.
class PieceSource : public ByteSource {
 public:
  PieceSource(const std::uint8_t* p, std::size_t n, std::size_t piece) : in_(p, n), piece_(piece) {}
  long Read(std::uint8_t* buf, std::size_t n) override { return in_.Read(buf, n < piece_ ? n : piece_); }
  bool Rewind() override { return in_.Rewind(); }

 private:
  MemorySource in_;
  std::size_t piece_;
};

// Empty on success, else what went wrong.
inline std::string RoundTrip(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return std::string();
  Lh5Options o;
  o.chain_depth = 1 + data[0] % 64;
  o.nice_length = 3 + data[1];  // 3..258: past 256 is clamped
  o.passes = 1 + data[2] % 3;
  const int count = 1 + (data[2] >> 2) % 4;
  const std::size_t piece = 1 + std::size_t(data[3]) * 97;
  data += 4;
  size -= 4;
  std::vector<std::size_t> cuts = {0};
  for (int k = 1; k < count; k++) cuts.push_back(size * std::size_t(k) / std::size_t(count + 1));
  cuts.push_back(size);

  std::vector<std::uint8_t> archive;
  MemorySink sink(archive);
  ArchiveWriter w(sink, o);
  std::vector<WrittenMember> written;
  for (int k = 0; k < count; k++) {
    PieceSource in(data + cuts[k], cuts[k + 1] - cuts[k], piece);
    WrittenMember m;
    if (w.Add(std::to_string(k) + ".ast", 0x2A000000u + unsigned(k), in, &m) != WriteResult::kOk)
      return "member " + std::to_string(k) + " not written";
    written.push_back(m);
  }
  if (!w.End()) return "no end marker";
  archive.resize(std::size_t(w.offset()));

  std::vector<Member> members;
  ReadFailure failure;
  const ReadResult r = ReadArchive(archive.data(), archive.size(), 0, &members, true, &failure);
  if (r != ReadResult::kOk) return std::string("read back: ") + ReadResultText(r) + " at " + failure.Describe();
  if (members.size() != std::size_t(count)) return "member count";
  for (int k = 0; k < count; k++) {
    const Member& m = members[std::size_t(k)];
    const std::size_t n = cuts[k + 1] - cuts[k];
    if (m.data.size() != n || (n && std::memcmp(m.data.data(), data + cuts[k], n) != 0))
      return "member " + std::to_string(k) + ": other bytes back";
    if (m.crc != Crc16(data + cuts[k], n) || m.crc != written[std::size_t(k)].crc)
      return "member " + std::to_string(k) + ": CRC";
    if (m.name != written[std::size_t(k)].name || m.packed != written[std::size_t(k)].packed)
      return "member " + std::to_string(k) + ": header";
    // Stored exactly when compressing did not make it smaller.
    if ((m.method == "-lh0-") != (n == 0 || CompressLh5(data + cuts[k], n, o).size() >= n))
      return "member " + std::to_string(k) + ": method " + m.method;
  }
  return std::string();
}

}  // namespace nemuris::lzh::fuzz
