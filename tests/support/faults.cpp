#include "tests/support/faults.h"

#include <algorithm>

namespace nemuris::testing {

bool Faults::Hit(const std::string& operation) {
  const int n = ++calls_[operation];
  log_.push_back(operation);
  auto it = plan_.find(operation);
  return it != plan_.end() && std::find(it->second.begin(), it->second.end(), n) != it->second.end();
}

int Faults::Calls(const std::string& operation) const {
  auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

}  // namespace nemuris::testing
