// The whole-file fallbacks of ArchiveFiles' piecewise operations.
#include "archiver/archive_files.h"

#include <algorithm>

namespace nemuris::lzh {
namespace {

class WholeFileSource : public ByteSource {
 public:
  explicit WholeFileSource(std::vector<std::uint8_t> data)
      : data_(std::move(data)), in_(data_.data(), data_.size()) {}
  long Read(std::uint8_t* buf, std::size_t n) override { return in_.Read(buf, n); }
  bool Rewind() override { return in_.Rewind(); }

 private:
  std::vector<std::uint8_t> data_;
  MemorySource in_;
};

class WholeFileOutput : public OutputFile {
 public:
  WholeFileOutput(ArchiveFiles& files, const std::string& target, std::string* temp)
      : files_(files), target_(target), temp_(temp), sink_(data_) {}
  bool Write(const std::uint8_t* p, std::size_t n) override { return sink_.Write(p, n); }
  bool Seek(std::uint64_t offset) override { return sink_.Seek(offset); }
  bool Close(std::uint64_t size) override {
    if (size > data_.size()) return false;
    data_.resize(std::size_t(size));
    return files_.WriteTemporary(target_, data_, temp_);
  }

 private:
  ArchiveFiles& files_;
  std::string target_;
  std::string* temp_;
  std::vector<std::uint8_t> data_;
  MemorySink sink_;
};

}  // namespace

bool BufferedOutput::Write(const std::uint8_t* p, std::size_t n) {
  std::size_t at = std::size_t(pos_ - start_);
  if (at + n > kBuffer || n >= kBuffer) {
    if (!Flush()) return false;
    at = 0;
  }
  if (n >= kBuffer) {
    ok_ = ok_ && WriteOut(p, n);
    start_ = pos_ = pos_ + n;
    return ok_;
  }
  if (at + n > buf_.size()) buf_.resize(at + n);
  std::copy(p, p + n, buf_.begin() + std::ptrdiff_t(at));
  pos_ += n;
  return ok_;
}

// An offset inside the buffer (a member's header, filled in when its size is known) moves the
// write position there without writing anything out: a small member costs no seek at all.
bool BufferedOutput::Seek(std::uint64_t offset) {
  if (offset >= start_ && offset <= start_ + buf_.size()) {
    pos_ = offset;
    return ok_;
  }
  if (!Flush()) return false;
  ok_ = ok_ && SeekOut(offset);
  start_ = pos_ = offset;
  return ok_;
}

bool BufferedOutput::Close(std::uint64_t size) {
  const bool written = Flush();
  return Finish(size, written);
}

// Writes the buffer out where it belongs (the file's position is always start_), then puts
// the file's position at the write position.
bool BufferedOutput::Flush() {
  ok_ = ok_ && WriteOut(buf_.data(), buf_.size());
  const std::uint64_t end = start_ + buf_.size();
  buf_.clear();
  if (ok_ && pos_ != end) ok_ = SeekOut(pos_);
  start_ = pos_;
  return ok_;
}

std::unique_ptr<ByteSource> ArchiveFiles::OpenRead(const std::string& path, std::uint64_t* size) {
  std::vector<std::uint8_t> data;
  if (!ReadAll(path, &data)) return nullptr;
  *size = data.size();
  return std::make_unique<WholeFileSource>(std::move(data));
}

std::unique_ptr<OutputFile> ArchiveFiles::CreateTemporary(const std::string& target,
                                                          std::string* temp) {
  temp->clear();
  return std::make_unique<WholeFileOutput>(*this, target, temp);
}

}  // namespace nemuris::lzh
