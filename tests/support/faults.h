// Injected failures for the in-memory platform: any single operation, by name, can be made to
// fail at its n-th call, so a test can walk every platform call of a command.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace nemuris::testing {

class Faults {
 public:
  // Makes the `occurrence`-th call (1-based) of `operation` fail.
  void FailAt(const std::string& operation, int occurrence = 1) { plan_[operation].push_back(occurrence); }
  // Counts a call of `operation` and says whether it must fail.
  bool Hit(const std::string& operation);
  int Calls(const std::string& operation) const;
  // Every operation called so far, in order.
  const std::vector<std::string>& Log() const { return log_; }
  void Reset() {
    plan_.clear();
    calls_.clear();
    log_.clear();
  }

 private:
  std::map<std::string, std::vector<int>> plan_;
  std::map<std::string, int> calls_;
  std::vector<std::string> log_;
};

}  // namespace nemuris::testing
