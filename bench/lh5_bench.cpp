// Builds an LZH archive of the given files in memory (the a command's encoder: -lh5-, -lh0-
// fallback, level-0 headers) and prints its size and the time it took; then decodes it to
// check it. Used by bench/lh5-bench.sh, which compares it with gzip and jlha.
//   lh5_bench [--threads N] [--repeat N] FILE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archiver/lzh_archive.h"

int main(int argc, char** argv) {
  nemuris::lzh::Lh5Options options;
  int repeat = 3;
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<std::string> names;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
      options.threads = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
    } else {
      std::ifstream f(argv[i], std::ios::binary);
      data.emplace_back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      const char* slash = std::strrchr(argv[i], '/');
      names.push_back(slash ? slash + 1 : argv[i]);
    }
  }
  double best = 1e30;
  std::vector<std::uint8_t> archive;
  for (int r = 0; r < repeat; r++) {
    archive.clear();
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < data.size(); k++) {
      nemuris::lzh::MemberSource m;
      m.name = names[k];
      m.data = data[k].data();
      m.size = data[k].size();
      if (!nemuris::lzh::AppendMember(archive, m, options)) return 2;
    }
    nemuris::lzh::AppendEnd(archive);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (t < best) best = t;
  }
  std::vector<nemuris::lzh::Member> members;
  if (nemuris::lzh::ReadArchive(archive.data(), archive.size(), 0, &members) != nemuris::lzh::ReadResult::kOk)
    return 3;
  for (std::size_t k = 0; k < data.size(); k++)
    if (members[k].data != data[k]) return 4;
  std::printf("%zu %.4f\n", archive.size(), best);
  return 0;
}
