// Builds an LZH archive of the given files in memory with the a command's encoder (-lh5-,
// -lh0- fallback, level-0 headers) and prints its size and the median time of the runs; then
// decodes it to check it. For trying encoder options: bench/lh5-bench.sh times the real
// command against gzip and jlha.
//   lh5_bench [--repeat N] [--chain N] [--nice N] [--passes N] FILE...
#include <algorithm>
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
    const bool value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--repeat") && value) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--chain") && value) {
      options.chain_depth = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--nice") && value) {
      options.nice_length = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--passes") && value) {
      options.passes = std::atoi(argv[++i]);
    } else {
      std::ifstream f(argv[i], std::ios::binary);
      data.emplace_back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      const char* slash = std::strrchr(argv[i], '/');
      names.push_back(slash ? slash + 1 : argv[i]);
    }
  }
  std::vector<double> times;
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
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  std::vector<nemuris::lzh::Member> members;
  if (nemuris::lzh::ReadArchive(archive.data(), archive.size(), 0, &members) != nemuris::lzh::ReadResult::kOk)
    return 3;
  for (std::size_t k = 0; k < data.size(); k++)
    if (members[k].data != data[k]) return 4;
  std::printf("%zu %.4f\n", archive.size(), times[times.size() / 2]);
  return 0;
}
