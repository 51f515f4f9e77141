// -lh5- compressor: 8 KiB window, matches of 3..256 bytes, Huffman-coded blocks.
//
// The parse is cost driven: for each block every position's matches are collected with a
// hash-chain search over the window (inside a long match the positions take that match,
// shortened, without a search), then a shortest-path pass over the block picks literals and
// matches by their price in sixteenths of a bit, -log2 of each symbol's share among the
// symbols of the block before (for the first block of a segment, of a greedy parse of it).
// Blocks are then split where two smaller blocks cost fewer bits than one.
//
// The encoder streams: it holds the window and one segment of input (1 MiB) and hands the
// bit stream to a sink block by block. Each segment starts its match search and prices
// afresh, over the 8 KiB before it; the output does not depend on how the input is cut
// into Write() calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "archiver/byte_stream.h"

namespace nemuris::lzh {

struct Lh5Options {
  int chain_depth = 24;   // candidates looked at per position
  int nice_length = 96;   // a match this long is taken without looking further
  int passes = 1;         // priced parses of each block, the first by the previous block's
                          // counts (a segment's first block: by its greedy parse's), then each
                          // by the pass before
};

// Speed over size (the a command's -zf): a shorter match search, 0.72 to 0.92 of the
// instructions of the i486 build, for archives 0.1% to 2.5% larger (see unlha.h).
inline Lh5Options FastLh5Options() {
  Lh5Options o;
  o.chain_depth = 8;
  o.nice_length = 16;
  return o;
}

class Lh5Encoder {
 public:
  // Bits go to sink (Write only) as they are complete.
  Lh5Encoder(const Lh5Options& options, ByteSink& sink);
  ~Lh5Encoder();
  bool Write(const std::uint8_t* p, std::size_t n);
  // Encodes what is left and writes the last byte; false when the sink failed.
  bool Finish();
  std::uint64_t packed() const;  // bytes given to the sink so far
  // Starts a new stream (the buffers are kept; the next member costs no allocation).
  void Restart();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Compresses size bytes into a -lh5- bit stream in memory.
std::vector<std::uint8_t> CompressLh5(const std::uint8_t* data, std::size_t size,
                                      const Lh5Options& options = {});

// Code lengths of a Huffman code over freq[0..n-1], no longer than max_len bits. Symbols of
// frequency 0 get length 0; a single used symbol gets length 0 too (it needs no bits).
void HuffmanLengths(const std::uint32_t* freq, int n, int max_len, std::uint8_t* len);

}  // namespace nemuris::lzh
