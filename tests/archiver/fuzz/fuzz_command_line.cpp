// Fuzz target: command lines through the parser and the commands, against an in-memory file
// access that holds a couple of files and an archive. Built by tools/fuzz.sh.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archiver/lzh_archive.h"
#include "archiver/unlha.h"

namespace {

using nemuris::lzh::ArchiveFiles;
using nemuris::lzh::FoundFile;

class MemoryFiles : public ArchiveFiles {
 public:
  MemoryFiles() {
    files_["d/0.ast"] = {'h', 'e', 'l', 'l', 'o'};
    files_["d/1.ast"] = std::vector<std::uint8_t>(3000, 'x');
    std::vector<std::uint8_t> arc;
    nemuris::lzh::MemberSource m;
    m.name = "0.ast";
    m.data = files_["d/0.ast"].data();
    m.size = 5;
    nemuris::lzh::AppendMember(arc, m);
    nemuris::lzh::AppendEnd(arc);
    files_["d/a.lzh"] = arc;
  }
  bool Expand(const std::string& pattern, std::vector<FoundFile>* out) override {
    const std::size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    const std::string design = pattern.substr(folder.size());
    for (const auto& f : files_) {
      if (f.first.compare(0, folder.size(), folder) != 0) continue;
      const std::string name = f.first.substr(folder.size());
      if (name.find('/') != std::string::npos) continue;
      if (nemuris::lzh::WildcardMatch(design.c_str(), name.c_str(), [](char c) { return c; }))
        out->push_back({f.first, name, 0});
    }
    return true;
  }
  bool ReadAll(const std::string& path, std::vector<std::uint8_t>* data) override {
    auto it = files_.find(path);
    if (it == files_.end()) return false;
    *data = it->second;
    return true;
  }
  std::string Join(const std::string& folder, const std::string& name) override {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
  }
  bool WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& data,
                      std::string* temp) override {
    if (files_.size() > 20) return false;
    *temp = target + ".tmp";
    files_[*temp] = data;
    return true;
  }
  bool Replace(const std::string& temp, const std::string& target) override {
    files_[target] = files_[temp];
    files_.erase(temp);
    return true;
  }
  void Remove(const std::string& path) override { files_.erase(path); }

 private:
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  nemuris::lzh::CommandLine cl;
  const auto p = nemuris::lzh::ParseCommandLine(line, &cl);
  if (p == nemuris::lzh::kOk && cl.args.empty()) __builtin_trap();
  MemoryFiles files;
  std::string message;
  const auto r = nemuris::lzh::Run(line, files, &message);
  if (r != nemuris::lzh::kOk && message.empty()) __builtin_trap();
  return 0;
}
