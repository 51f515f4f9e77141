#include "backup/duplicate_pass.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace nemuris::backup {

bool RunDuplicatePass(const std::vector<std::string>& entries, const DuplicatePassHooks& hooks) {
  const int n = static_cast<int>(entries.size());
  // Equal texts share an id; comparisons are exact, letter case included.
  std::vector<int> id(static_cast<size_t>(n));
  std::vector<std::vector<int>> originals;  // per id: original indices, ascending
  {
    std::unordered_map<std::string_view, int> ids;
    ids.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      auto [it, fresh] = ids.emplace(entries[static_cast<size_t>(i)], static_cast<int>(originals.size()));
      if (fresh) originals.emplace_back();
      id[static_cast<size_t>(i)] = it->second;
      originals[static_cast<size_t>(it->second)].push_back(i);
    }
  }
  std::vector<std::vector<int>> settled(originals.size());  // per id: settled places, ascending

  // The list is the settled places 0..l-1, then the originals o, o+1, ... from place l on.
  int l = 0;      // the place being scanned
  int o = 0;      // original index of the entry standing at l
  int start = 0;  // where the scan of the entry at l begins
  auto endScan = [&]() {
    if (hooks.yieldCancelled()) return true;
    hooks.scanDone(l);
    return false;
  };
  while (o < n) {
    const int x = id[static_cast<size_t>(o)];
    const int count = l + (n - o);
    int match = -1;
    if (start < l) {
      const auto& places = settled[static_cast<size_t>(x)];
      auto it = std::lower_bound(places.begin(), places.end(), start);
      if (it != places.end()) match = *it;
    }
    if (match < 0) {
      // Behind l, place p holds original o + (p - l); the entry never meets itself.
      const int from = std::max(start, l + 1);
      if (from < count) {
        const auto& orig = originals[static_cast<size_t>(x)];
        auto it = std::lower_bound(orig.begin(), orig.end(), o + (from - l));
        if (it != orig.end()) match = l + (*it - o);
      }
    }
    if (match < 0) {
      // The scan met no copy: the entry stays at l.
      settled[static_cast<size_t>(x)].push_back(l);
      ++l;
      ++o;
      start = 0;
      if (endScan()) return true;
      continue;
    }
    hooks.remove(l, o);
    ++o;  // the next original moves up into l
    start = match;
    if (start >= count - 1) {
      // The scan ran off the shortened list: the pass moves on, and the entry that has just
      // moved into l stays there unexamined.
      settled[static_cast<size_t>(id[static_cast<size_t>(o)])].push_back(l);
      ++l;
      ++o;
      start = 0;
      if (endScan()) return true;
    } else if (hooks.yieldCancelled()) {
      return true;
    }
  }
  return false;
}

}  // namespace nemuris::backup
