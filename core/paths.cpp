#include "core/paths.h"

#include <vector>

namespace nemuris::paths {

std::string PathFilePart(const std::string& path) {
  const size_t pos = path.rfind('\\');
  return pos == std::string::npos ? std::string() : path.substr(pos + 1);
}

std::string PathFolderPart(const std::string& path) {
  const size_t pos = path.rfind('\\');
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string ShortenPathMiddle(const std::string& path, const std::function<bool(const std::string&)>& fits) {
  if (fits(path)) return path;
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = path.find('\\', start)) != std::string::npos; start = at + 1) parts.push_back(path.substr(start, at - start));
  parts.push_back(path.substr(start));
  const size_t n = parts.size();
  if (n < 3) return path;  // nothing between the drive and the last component
  // parts[0, head) and parts[tail, n) are kept; at least one part between them is left out.
  auto joined = [&](size_t head, size_t tail) {
    std::string s;
    for (size_t i = 0; i < head; ++i) s += parts[i] + "\\";
    s += "...";
    for (size_t i = tail; i < n; ++i) s += "\\" + parts[i];
    return s;
  };
  size_t head = 1, tail = n - 1;
  for (bool grew = true; grew && tail - head > 1;) {
    grew = false;
    if (tail - head > 1 && fits(joined(head, tail - 1))) {
      --tail;
      grew = true;
    }
    if (tail - head > 1 && fits(joined(head + 1, tail))) {
      ++head;
      grew = true;
    }
  }
  return joined(head, tail);
}

}  // namespace nemuris::paths
