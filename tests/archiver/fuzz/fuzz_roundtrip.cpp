// Fuzz target: arbitrary bytes and encoder options through the encoder, the archive writer,
// the reader and the decoder; the same bytes and CRC must come back (roundtrip_check.h).
// Built by tools/fuzz.sh; part of its corpus is replayed by archiver_tests.
#include <cstdint>
#include <cstdio>

#include "tests/archiver/fuzz/roundtrip_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string why = nemuris::lzh::fuzz::RoundTrip(data, size);
  if (!why.empty()) {
    std::fprintf(stderr, "round trip failed: %s\n", why.c_str());
    __builtin_trap();
  }
  return 0;
}
