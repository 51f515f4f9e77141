// The whole-file fallbacks of ArchiveFiles' piecewise operations.
#include "archiver/archive_files.h"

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
  if (buf_.size() + n > kBuffer && !Flush()) return false;
  if (n >= kBuffer) return ok_ = ok_ && WriteOut(p, n);
  buf_.insert(buf_.end(), p, p + n);
  return ok_;
}

bool BufferedOutput::Seek(std::uint64_t offset) {
  if (!Flush()) return false;
  return ok_ = ok_ && SeekOut(offset);
}

bool BufferedOutput::Close(std::uint64_t size) {
  const bool written = Flush();
  return Finish(size, written);
}

bool BufferedOutput::Flush() {
  ok_ = ok_ && WriteOut(buf_.data(), buf_.size());
  buf_.clear();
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
