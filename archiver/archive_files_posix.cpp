// POSIX file access for the native tool and tests. Paths are plain byte strings with '/'.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "archiver/archive_files.h"
#include "archiver/lzh_archive.h"

namespace nemuris::lzh {
namespace {

class PosixSource : public ByteSource {
 public:
  explicit PosixSource(int fd) : fd_(fd) {}
  ~PosixSource() override { close(fd_); }
  long Read(std::uint8_t* buf, std::size_t n) override {
    for (;;) {
      const ssize_t r = read(fd_, buf, n);
      if (r >= 0) return long(r);
      if (errno != EINTR) return -1;
    }
  }
  bool Rewind() override { return lseek(fd_, 0, SEEK_SET) == 0; }

 private:
  int fd_;
};

// Writes through a buffer; a failed write is remembered and reported by Close().
class PosixOutput : public BufferedOutput {
 public:
  PosixOutput(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixOutput() override {
    if (fd_ >= 0) close(fd_);
  }

 private:
  bool WriteOut(const std::uint8_t* p, std::size_t n) override {
    while (n > 0) {
      const ssize_t r = write(fd_, p, n);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      p += r;
      n -= std::size_t(r);
    }
    return true;
  }
  bool SeekOut(std::uint64_t offset) override { return lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset); }
  bool Finish(std::uint64_t size, bool written) override {
    bool ok = written && ftruncate(fd_, off_t(size)) == 0 && fsync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    chmod(path_.c_str(), 0644);
    return ok;
  }
  int fd_;
  std::string path_;
};

char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Adds path to out when it is a regular file; true when it did.
bool Take(const std::string& path, const std::string& name, std::vector<FoundFile>* out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  out->push_back({path, name,
                  DosDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                              tm.tm_min, tm.tm_sec)});
  return true;
}

class PosixFiles : public ArchiveFiles {
 public:
  bool Expand(const std::string& pattern, std::vector<FoundFile>* out) override {
    out->clear();
    const std::size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    std::string design = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (design == "*.*") design = "*";
    // A plain name (no wildcard) that is a file is that file, looked up without listing the
    // folder (a program may name thousands of files one by one); otherwise, as for a pattern,
    // every entry whose name matches without regard to case.
    if (design.find_first_of("*?") == std::string::npos &&
        Take(slash == std::string::npos ? design : folder + design, design, out))
      return true;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (!WildcardMatch(design.c_str(), name.c_str(), Fold)) continue;
      Take(slash == std::string::npos ? name : folder + name, name, out);
    }
    closedir(dir);
    return true;
  }

  bool ReadAll(const std::string& path, std::vector<std::uint8_t>* data) override {
    data->clear();
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return false;
    }
    data->resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < data->size()) {
      const ssize_t r = read(fd, data->data() + done, data->size() - done);
      if (r <= 0) {
        close(fd);
        return false;
      }
      done += std::size_t(r);
    }
    close(fd);
    return true;
  }

  std::string Join(const std::string& folder, const std::string& name) override {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
  }

  bool WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& data,
                      std::string* temp) override {
    const std::size_t slash = target.rfind('/');
    std::string tmpl = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                       ".lzhtmpXXXXXX";
    const int fd = mkstemp(&tmpl[0]);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t r = write(fd, data.data() + done, data.size() - done);
      if (r <= 0) {
        close(fd);
        unlink(tmpl.c_str());
        return false;
      }
      done += std::size_t(r);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
      unlink(tmpl.c_str());
      return false;
    }
    chmod(tmpl.c_str(), 0644);
    *temp = tmpl;
    return true;
  }

  bool Replace(const std::string& temp, const std::string& target) override {
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    return rename(temp.c_str(), target.c_str()) == 0;
  }

  void Remove(const std::string& path) override { unlink(path.c_str()); }

  std::unique_ptr<ByteSource> OpenRead(const std::string& path, std::uint64_t* size) override {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    *size = std::uint64_t(st.st_size);
    return std::make_unique<PosixSource>(fd);
  }

  std::unique_ptr<OutputFile> CreateTemporary(const std::string& target, std::string* temp) override {
    const std::size_t slash = target.rfind('/');
    std::string tmpl = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                       ".lzhtmpXXXXXX";
    const int fd = mkstemp(&tmpl[0]);
    if (fd < 0) return nullptr;
    *temp = tmpl;
    return std::make_unique<PosixOutput>(fd, tmpl);
  }
};

}  // namespace

std::unique_ptr<ArchiveFiles> MakeSystemFiles() { return std::make_unique<PosixFiles>(); }

}  // namespace nemuris::lzh
