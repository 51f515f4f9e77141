// The buffers between the archiver and its files. The writer the archive goes through: whatever
// the mix of writes and seeks back (a member's header is filled in when its size is known), the
// file must end up byte for byte what the same calls give in memory, and a seek that stays
// inside the buffer must not reach the file. The reader the check and t go through: any mix of
// small and large reads and rewinds gives the source's bytes in order, and small reads come
// from few reads of the source. Portable: also run under Wine.
#include <gtest/gtest.h>

#include <algorithm>

#include "archiver/archive_files.h"
#include "archiver/lzh_archive.h"
#include "tests/archiver/samples.h"

namespace nemuris::lzh {
namespace {

using testing::Bytes;

// A file in memory behind the buffer: it counts the calls that would reach the disk.
class MemoryFile : public BufferedOutput {
 public:
  Bytes data;
  int seeks = 0;

 private:
  bool WriteOut(const std::uint8_t* p, std::size_t n) override {
    if (at_ + n > data.size()) data.resize(at_ + n);
    std::copy(p, p + n, data.begin() + std::ptrdiff_t(at_));
    at_ += n;
    return true;
  }
  bool SeekOut(std::uint64_t offset) override {
    seeks++;
    at_ = std::size_t(offset);
    return true;
  }
  bool Finish(std::uint64_t size, bool written) override {
    data.resize(std::size_t(size));
    return written;
  }
  std::size_t at_ = 0;
};

struct Step {
  bool seek;          // a seek to `value`, or a write of `value` bytes
  std::size_t value;
};

TEST(BufferedOutput, SameBytesAsInMemory) {
  constexpr std::size_t K = 1024;
  const struct {
    const char* what;
    std::vector<Step> steps;
    int most_seeks;
  } cases[] = {
      {"a member's header filled in", {{false, 30}, {false, 900}, {true, 0}, {false, 30}, {true, 930}, {false, 1}}, 0},
      {"rewritten longer, past the buffered end", {{false, 1000}, {true, 900}, {false, 500}, {false, 20}}, 0},
      {"across the buffer's size", {{false, 200 * K}, {false, 100 * K}, {true, 5}, {false, 10}, {true, 300 * K}, {false, 7}}, 2},
      {"one write larger than the buffer", {{false, 300 * K}, {true, 0}, {false, 3}, {true, 300 * K}, {false, 1}}, 2},
      {"a large write over buffered bytes", {{false, 10}, {true, 0}, {false, 300 * K}, {false, 5}}, 1},
      {"back inside, then over the buffer's size", {{false, 250 * K}, {true, 100}, {false, 10 * K}, {true, 200 * K}, {false, 60 * K}, {true, 7}, {false, 2}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFile file;
    Bytes want;
    MemorySink sink(want);
    std::size_t end = 0;
    std::uint32_t seed = 1;
    for (const Step& s : c.steps) {
      if (s.seek) {
        ASSERT_TRUE(file.Seek(s.value));
        ASSERT_TRUE(sink.Seek(s.value));
      } else {
        const Bytes d = testing::RandomBytes(s.value, seed++);
        ASSERT_TRUE(file.Write(d.data(), d.size()));
        ASSERT_TRUE(sink.Write(d.data(), d.size()));
      }
      end = want.size();
    }
    ASSERT_TRUE(file.Close(end));
    EXPECT_TRUE(file.data == want);
    EXPECT_LE(file.seeks, c.most_seeks);
  }
}

// A source that gives at most `most` bytes a call, and counts the calls.
class CountedSource : public ByteSource {
 public:
  CountedSource(const Bytes& data, std::size_t most) : in_(data.data(), data.size()), most_(most) {}
  long Read(std::uint8_t* buf, std::size_t n) override {
    calls++;
    return in_.Read(buf, std::min(n, most_));
  }
  bool Rewind() override { return in_.Rewind(); }
  int calls = 0;

 private:
  MemorySource in_;
  std::size_t most_;
};

TEST(BufferedSource, SameBytesInOrder) {
  constexpr std::size_t K = 1024;
  const Bytes data = testing::RandomBytes(400 * K, 7);
  const struct {
    const char* what;
    std::size_t most;               // the source's largest answer
    std::vector<std::size_t> reads;  // sizes asked for, in turn; 0 rewinds
    int most_calls;
  } cases[] = {
      {"header-sized reads", 1 << 30, {1, 21, 2, 5, 8192, 1, 21}, 1},
      {"a large read after small ones", 1 << 30, {3, 200 * K, 100 * K}, 3},
      {"a large read first", 1 << 30, {200 * K, 3, 70 * K}, 3},
      {"a source giving little at a time", 1000, {1, 5000, 3, 3, 2500}, 12},
      {"rewound", 1 << 30, {10, 0, 10, 0, 100 * K}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountedSource src(data, c.most);
    BufferedSource in(src);
    std::size_t at = 0;
    for (const std::size_t n : c.reads) {
      if (n == 0) {
        ASSERT_TRUE(in.Rewind());
        at = 0;
        continue;
      }
      // Short answers are allowed; what is asked for is read to the end.
      Bytes got(n);
      std::size_t done = 0;
      while (done < n) {
        const long r = in.Read(got.data() + done, n - done);
        ASSERT_GT(r, 0);
        done += std::size_t(r);
      }
      ASSERT_TRUE(std::equal(got.begin(), got.end(), data.begin() + std::ptrdiff_t(at)));
      at += n;
    }
    EXPECT_LE(src.calls, c.most_calls);
  }
  // At the end: 0, also after a short last piece.
  CountedSource src(data, 1 << 30);
  BufferedSource in(src);
  Bytes all(data.size() + 10);
  std::size_t done = 0;
  for (long r; (r = in.Read(all.data() + done, 1000)) > 0;) done += std::size_t(r);
  EXPECT_EQ(done, data.size());
  EXPECT_EQ(in.Read(all.data(), 1), 0);
}

}  // namespace
}  // namespace nemuris::lzh
