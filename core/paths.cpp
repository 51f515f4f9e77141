#include "core/paths.h"

namespace nemuris::paths {

std::string PathFilePart(const std::string& path) {
  const size_t pos = path.rfind('\\');
  return pos == std::string::npos ? std::string() : path.substr(pos + 1);
}

std::string PathFolderPart(const std::string& path) {
  const size_t pos = path.rfind('\\');
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

}  // namespace nemuris::paths
