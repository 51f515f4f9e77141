// LZH archives in memory: writing members with level-0 headers, reading and checking them.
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

#include "archiver/lh5_encoder.h"

namespace nemuris::lzh {

// CRC-16 of LZH (reflected polynomial 0xA001, initial value 0).
std::uint16_t Crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0);

// Packs a broken-down local time into MS-DOS date (high word) and time (low word). Years
// before 1980 give 1980-01-01 00:00:00, years after 2107 give 2107-12-31 23:59:58.
std::uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

// Longest member name a level-0 header holds.
constexpr std::size_t kMaxNameLength = 233;

struct MemberSource {
  std::string name;                // stored as is (bytes of the system code page)
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::uint32_t dos_date_time = 0; // DosDateTime()
};

// Appends one member. Returns false when the name is empty or too long, or the data does not
// fit the 32-bit size fields.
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
  std::size_t header_offset = 0;  // where the header starts in the image
  std::vector<std::uint8_t> data; // decoded bytes (when asked for)
};

enum class ReadResult {
  kOk,
  kBadHeader,     // a header is malformed
  kTruncated,     // the image ends inside a member or before the end marker
  kBadData,       // compressed data corrupt
  kCrcMismatch,
  kUnsupported,   // unknown method
};

const char* ReadResultText(ReadResult r);

// Reads every member of the archive that starts at offset in image, decoding each and
// checking its CRC. With keep_data false the decoded bytes are checked and dropped. On failure
// *members holds the members read before the failing one and *failed_name its name.
ReadResult ReadArchive(const std::uint8_t* image, std::size_t size, std::size_t offset,
                       std::vector<Member>* members, bool keep_data = true,
                       std::string* failed_name = nullptr);

}  // namespace nemuris::lzh
