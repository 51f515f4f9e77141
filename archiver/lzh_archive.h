// LZH archives: writing members with level-0 headers, reading and checking them, piece by
// piece through byte streams (and, for tests and tools, in memory).
//
// Written archives use header level 0, the layout every LHA since the DOS days reads:
//   size, checksum, method, packed size, original size, MS-DOS time and date (local time),
//   attribute 0x20, level 0, name length, name (plain file name), CRC-16 of the original data.
// A member is stored -lh5- unless that does not make it smaller, then -lh0-. The archive
// ends with a 0 byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archiver/byte_stream.h"
#include "archiver/lh5_encoder.h"

namespace nemuris::lzh {

// CRC-16 of LZH (reflected polynomial 0xA001, initial value 0).
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0);

// Packs a broken-down local time into MS-DOS date (high word) and time (low word). Years
// before 1980 give 1980-01-01 00:00:00, years after 2107 give 2107-12-31 23:59:58.
std::uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

// Longest member name a level-0 header holds.
constexpr std::size_t kMaxNameLength = 233;
// Largest member. The header's size fields are 32 bits, which many readers (and the DOS
// file functions) take as signed: 2 GiB - 1.
constexpr std::uint64_t kMaxMemberSize = (std::uint64_t(1) << 31) - 1;

enum class WriteResult {
  kOk,
  kBadName,     // empty or longer than kMaxNameLength
  kTooLarge,    // more than kMaxMemberSize bytes
  kReadError,   // the source failed, or gave other bytes the second time
  kWriteError,
};

struct WrittenMember {
  std::string name;
  std::string method;
  std::uint32_t original = 0, packed = 0;
  std::uint16_t crc = 0;
};

// Writes an archive member by member into a sink whose write position starts at the offset
// given. Compressed data that turns out no smaller is replaced by the stored bytes, read from
// the source a second time; what the sink holds past offset() is then left over, and whoever
// closes the sink cuts it off there.
class ArchiveWriter {
 public:
  ArchiveWriter(ByteSink& out, const Lh5Options& options = {}, std::uint64_t offset = 0);
  // Reads the member's data from in; on failure the sink's contents past the previous
  // offset() are undefined.
  WriteResult Add(const std::string& name, std::uint32_t dos_date_time, ByteSource& in,
                  WrittenMember* written = nullptr);
  bool End();  // the end marker
  std::uint64_t offset() const { return offset_; }  // end of what was written

 private:
  ByteSink& out_;
  Lh5Encoder enc_;
  std::uint64_t offset_;
  std::vector<std::uint8_t> buf_;
};

struct MemberSource {
  std::string name;                // stored as is (bytes of the system code page)
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::uint32_t dos_date_time = 0; // DosDateTime()
};

// Appends one member to an archive in memory. Returns false when the name is empty or too
// long, or the data is larger than kMaxMemberSize; archive is then unchanged.
bool AppendMember(std::vector<std::uint8_t>& archive, const MemberSource& member,
                  const Lh5Options& options = {});
// Appends the end marker.
void AppendEnd(std::vector<std::uint8_t>& archive);

struct Member {
  std::string name;
  std::string method;  // "-lh5-", "-lh0-", ...
  int level = 0;
  std::uint32_t packed = 0;
  std::uint32_t original = 0;
  std::uint16_t dos_time = 0, dos_date = 0;
  std::uint32_t unix_time = 0;
  bool has_unix_time = false;
  std::uint8_t attr = 0;
  std::uint16_t crc = 0;
  bool has_crc = false;
  std::uint64_t header_offset = 0;  // where the header starts, from the start of the source
  std::vector<std::uint8_t> data;   // decoded bytes (when asked for)
};

enum class ReadResult {
  kOk,
  kBadHeader,     // a header is malformed
  kTruncated,     // the archive ends inside a member or before the end marker
  kBadData,       // compressed data corrupt
  kCrcMismatch,
  kUnsupported,   // unknown method
  kReadError,     // the source failed
};

const char* ReadResultText(ReadResult r);

// Where reading stopped, in words a user can act on: the damaged member by name, or, when a
// header itself is damaged (its name cannot be trusted), its offset and the member before it.
struct ReadFailure {
  std::string name;           // the member whose data failed; empty for a header failure
  std::uint64_t offset = 0;   // where its header starts
  std::string after;          // the last member read intact, empty if none
  std::string Describe() const;
};

// Takes each member that decoded and passed its CRC, in archive order.
class MemberVisitor {
 public:
  virtual ~MemberVisitor() = default;
  virtual void Take(Member&& m) = 0;
};

// Reads every member of the archive from in, from its present position, decoding each and
// checking its CRC; with keep_data false the decoded bytes are checked and dropped. Offsets
// count from start_offset. On failure each has had the members read before the failing one
// and *failure says where it stopped. Nothing is kept per member but what each keeps.
ReadResult ReadArchive(ByteSource& in, MemberVisitor& each, bool keep_data,
                       ReadFailure* failure = nullptr, std::uint64_t start_offset = 0);

// The same into a list (*members holds, on failure, the members read before the failing one).
ReadResult ReadArchive(ByteSource& in, std::vector<Member>* members, bool keep_data,
                       ReadFailure* failure = nullptr, std::uint64_t start_offset = 0);

// The same over an image in memory, from offset.
ReadResult ReadArchive(const std::uint8_t* image, std::size_t size, std::size_t offset,
                       std::vector<Member>* members, bool keep_data = true,
                       ReadFailure* failure = nullptr);

}  // namespace nemuris::lzh
