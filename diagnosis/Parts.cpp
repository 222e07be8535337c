#include "diagnosis/Parts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace inspect {

size_t PartsFor(int64_t count, int64_t record_length, unsigned threads) {
  const int64_t length = std::max<int64_t>(1, record_length);
  const int64_t least = (kLeastPartBytes + length - 1) / length;  // rounded up
  const int64_t most = count / least;
  return static_cast<size_t>(std::clamp<int64_t>(most, 1, std::max(1u, threads)));
}

int64_t FirstOf(size_t part, size_t parts, int64_t count) {
  // count / parts * part + the share of the remainder: no product of count
  // and part, which could overflow.
  const auto n = static_cast<int64_t>(parts);
  const auto p = static_cast<int64_t>(part);
  return count / n * p + count % n * p / n;
}

void RunParts(size_t parts, const std::function<void(size_t)>& work) {
  if (parts == 1) {
    work(0);
    return;
  }
  std::vector<std::exception_ptr> failures(parts);
  std::atomic<size_t> next = 0;
  const auto take = [&] {
    for (size_t part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) {
      try {
        work(part);
      } catch (...) {
        failures[part] = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      for (size_t i = 1; i < parts; ++i) helpers.emplace_back(take);
    } catch (const std::system_error&) {
      // The system starts no more threads: those that started suffice.
    }
    take();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace inspect
