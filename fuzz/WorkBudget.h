// A bound on the work one fuzz input may make the class do, counted in
// bytes of records it reads, writes and converts. A header may claim
// records of 32 KB and a script may ask for hundreds of operations on them;
// without a bound such inputs take most of the fuzzer's time. The targets
// skip what the budget no longer covers; the class itself is not limited.

#ifndef ZENTROVA_FUZZ_WORKBUDGET_H_
#define ZENTROVA_FUZZ_WORKBUDGET_H_

#include <cstdint>

namespace fuzz_support {

// What a call that fails costs: under the sanitizers an exception takes
// about as long as converting a few thousand bytes.
constexpr int64_t kFailureCost = 2048;

class WorkBudget {
 public:
  explicit WorkBudget(int64_t bytes) : left_(bytes) {}

  // Takes cost from what is left and returns true, or returns false and
  // takes nothing when less is left.
  bool Spend(int64_t cost) {
    if (cost > left_) return false;
    left_ -= cost;
    return true;
  }

  // Takes the cost of work already done, down to nothing left.
  void Charge(int64_t cost) { left_ = cost < left_ ? left_ - cost : 0; }

  bool Exhausted() const { return left_ == 0; }

 private:
  int64_t left_;
};

}  // namespace fuzz_support

#endif  // ZENTROVA_FUZZ_WORKBUDGET_H_
