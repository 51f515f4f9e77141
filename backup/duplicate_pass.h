// The duplicate pass of the list validation, worked out without comparing every pair.
//
// The pass visits each place l of the list and scans the positions k = 0, 1, ... against the
// entry standing at l. On a match (k != l) the entry at l goes and the scan goes on from the
// same k against the entry that moved up into l; at the end of a scan l advances and k starts
// again at 0. Because k is not reset after a removal, some equal pairs survive (A B B A B A
// gives B B A), and the result must be exactly that, not a plain "remove every repeat".
//
// Removals only ever happen at l, so everything before l is settled and everything after it is
// the untouched rest of the original list. With the positions of every text indexed, the next
// match of a scan is found by a binary search instead of by walking k, which keeps long lists
// fast while every removal, every finished scan and their order stay the same.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace nemuris::backup {

struct DuplicatePassHooks {
  // The entry now at `position`, `original` in the list the pass was given, repeats another
  // and is removed.
  std::function<void(int position, int original)> remove;
  // Lets the event loop run once; true when the user has asked to cancel.
  std::function<bool()> yieldCancelled;
  // The scan of a place has ended (after its yield, when not cancelled); `nextPlace` is the
  // place that the pass goes on with.
  std::function<void(int nextPlace)> scanDone;
};

// Runs the pass over `entries` (the list as it stands). It yields after every removal and at
// the end of every scan, the points where a cancel is noticed. True when it stopped on a cancel.
bool RunDuplicatePass(const std::vector<std::string>& entries, const DuplicatePassHooks& hooks);

}  // namespace nemuris::backup
