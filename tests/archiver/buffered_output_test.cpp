// The buffered file writer the archive is written through: whatever the mix of writes and
// seeks back (a member's header is filled in when its size is known), the file must end up
// byte for byte what the same calls give in memory; a seek that stays inside the buffer must
// not reach the file. Portable: also run under Wine.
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

}  // namespace
}  // namespace nemuris::lzh
