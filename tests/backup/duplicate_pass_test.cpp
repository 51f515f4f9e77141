// The indexed duplicate pass against the pass written out literally (every comparison, a yield
// after each): same removals at the same places, same finished scans, same survivors, and the
// same state when a cancel arrives at any yield the indexed pass makes.
#include "backup/duplicate_pass.h"

#include <gtest/gtest.h>

#include <random>

namespace nemuris {
namespace {

using Strings = std::vector<std::string>;

struct Trace {
  Strings events;  // "remove 3", "scan done 4"
  Strings list;
  bool cancelled = false;
  int countedPolls = 0;
  bool operator==(const Trace& o) const {
    return events == o.events && list == o.list && cancelled == o.cancelled;
  }
};

// The pass as the validation describes it. Only the polls that follow a removal or the end of a
// scan are counted: those are the points where the indexed pass yields, and `cancelAt` sets the
// flag at the chosen one of them (0: never).
Trace Literal(Strings list, int cancelAt) {
  Trace t;
  auto cancelNow = [&](bool counted) { return counted && ++t.countedPolls == cancelAt; };
  size_t l = 0, k = 0;
  while (l < list.size()) {
    bool removed = false;
    if (list[l] == list[k] && k != l) {
      t.events.push_back("remove " + std::to_string(l));
      list.erase(list.begin() + static_cast<long>(l));
      removed = true;
    } else {
      ++k;
    }
    if (k >= list.size()) {
      ++l;
      k = 0;
      if (cancelNow(true)) {
        t.cancelled = true;
        break;
      }
      t.events.push_back("scan done " + std::to_string(l));
      continue;
    }
    if (cancelNow(removed)) {
      t.cancelled = true;
      break;
    }
  }
  t.list = list;
  return t;
}

Trace Indexed(const Strings& entries, int cancelAt) {
  Trace t;
  t.list = entries;
  backup::DuplicatePassHooks hooks;
  hooks.remove = [&](int position, int original) {
    EXPECT_EQ(entries[static_cast<size_t>(original)], t.list[static_cast<size_t>(position)]);
    t.events.push_back("remove " + std::to_string(position));
    t.list.erase(t.list.begin() + position);
  };
  hooks.yieldCancelled = [&]() { return ++t.countedPolls == cancelAt; };
  hooks.scanDone = [&](int next) { t.events.push_back("scan done " + std::to_string(next)); };
  t.cancelled = backup::RunDuplicatePass(entries, hooks);
  return t;
}

TEST(DuplicatePass, KnownArrangements) {
  struct Case {
    Strings entries;
    Strings after;
  } cases[] = {
      {{}, {}},
      {{"A"}, {"A"}},
      {{"A", "B", "A"}, {"B", "A"}},
      {{"A", "A"}, {"A"}},
      {{"A", "A", "A"}, {"A"}},
      {{"A", "B", "B", "A", "B", "A"}, {"B", "B", "A"}},
      {{"C:\\A.TXT", "c:\\a.txt"}, {"C:\\A.TXT", "c:\\a.txt"}},
      {{"ねむりす", "ねむりす", "ネムリス"}, {"ねむりす", "ネムリス"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.after, Indexed(c.entries, 0).list);
    EXPECT_EQ(Literal(c.entries, 0), Indexed(c.entries, 0));
  }
}

TEST(DuplicatePass, MatchesTheLiteralPassOnRandomListsWithRepeats) {
  std::mt19937 rng(20000803);
  for (int round = 0; round < 3000; ++round) {
    const int size = static_cast<int>(rng() % 40);
    const int alphabet = 1 + static_cast<int>(rng() % 8);
    Strings entries;
    for (int i = 0; i < size; ++i) entries.push_back(std::string(1, static_cast<char>('A' + rng() % alphabet)));
    const Trace literal = Literal(entries, 0);
    const Trace indexed = Indexed(entries, 0);
    ASSERT_EQ(literal, indexed) << "round " << round;
    ASSERT_EQ(literal.countedPolls, indexed.countedPolls) << "round " << round;
    // A cancel at each yield of the indexed pass leaves what the literal pass leaves when the
    // click lands in the same yield.
    if (round % 10 == 0) {
      for (int at = 1; at <= indexed.countedPolls; ++at) {
        ASSERT_EQ(Literal(entries, at), Indexed(entries, at)) << "round " << round << " cancel at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace nemuris
