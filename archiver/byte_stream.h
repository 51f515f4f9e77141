// Byte streams between the archiver's pieces: files are read, encoded, written and checked
// piece by piece, so memory stays the same whatever the size of the inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nemuris::lzh {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes into buf: the count, 0 at the end, -1 on a read error.
  virtual long Read(std::uint8_t* buf, std::size_t n) = 0;
  // Starts again from the first byte (a member that does not shrink is read twice).
  virtual bool Rewind() = 0;
};

// Reads its source in large pieces and hands them out in the small ones asked for: the
// archive reader asks for a few bytes at a time (a header's fields), which would otherwise
// each be a call to the system.
class BufferedSource : public ByteSource {
 public:
  explicit BufferedSource(ByteSource& in) : in_(in), buf_(kPiece) {}
  long Read(std::uint8_t* buf, std::size_t n) override;
  bool Rewind() override;

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  ByteSource& in_;
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0, end_ = 0;  // buf_[pos_, end_) is read and not yet handed out
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const std::uint8_t* p, std::size_t n) = 0;
  // Moves the write position to an offset already written (to fill in a member's header).
  virtual bool Seek(std::uint64_t offset) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  long Read(std::uint8_t* buf, std::size_t n) override;
  bool Rewind() override {
    pos_ = 0;
    return true;
  }
  std::size_t position() const { return pos_; }

 private:
  const std::uint8_t* p_;
  std::size_t n_, pos_ = 0;
};

// Appends to a vector, from its present end.
class MemorySink : public ByteSink {
 public:
  explicit MemorySink(std::vector<std::uint8_t>& v) : v_(v), base_(v.size()), pos_(v.size()) {}
  bool Write(const std::uint8_t* p, std::size_t n) override;
  bool Seek(std::uint64_t offset) override;  // offset counts from where this sink started
  // Drops what lies past the write position (after a member was rewritten shorter).
  void Cut() { v_.resize(pos_); }

 private:
  std::vector<std::uint8_t>& v_;
  std::size_t base_, pos_;
};

}  // namespace nemuris::lzh
