#include "inspect/WalkedTables.h"

#include <exception>
#include <system_error>
#include <utility>
#include <vector>

namespace inspect {
namespace {

// Tables handed over at once: the searcher takes the lock a few hundred
// times over 100,000 tables, and the first are handed over at once.
constexpr size_t kBatch = 256;

// Ends a search that is no longer wanted; caught where the search starts.
class Stopped : public std::exception {};

}  // namespace

WalkedTables::WalkedTables(const std::vector<std::filesystem::path>& paths, size_t enough) {
  try {
    searcher_ = std::jthread([this, paths] { Search(paths); });
  } catch (const std::system_error&) {
    // No thread: the search is done before the run, as by FindTables.
    Search(paths);
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return ended_ || found_ > enough; });
}

WalkedTables::~WalkedTables() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (searcher_.joinable()) searcher_.join();
}

void WalkedTables::Search(const std::vector<std::filesystem::path>& paths) {
  std::vector<Found> batch;
  try {
    FindTables(paths, [&](Found&& table) {
      batch.push_back(std::move(table));
      if (batch.size() == kBatch) Hand(batch, false);
    });
    Hand(batch, true);
  } catch (const Stopped&) {
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    ended_ = true;
    changed_.notify_all();
  }
}

void WalkedTables::Hand(std::vector<Found>& batch, bool end) {
  const std::lock_guard lock(mutex_);
  if (stopping_) throw Stopped();
  for (Found& table : batch) waiting_.push_back(std::move(table));
  found_ += batch.size();
  batch.clear();
  ended_ = end;
  counted_.store(end, std::memory_order_release);
  changed_.notify_all();
}

bool WalkedTables::Next(Found& table) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ended_ || !waiting_.empty(); });
  if (waiting_.empty()) {
    // At every call: a call made again after a shortage of memory does
    // not take the search's end for the end of the tables.
    if (failure_) std::rethrow_exception(failure_);
    return false;
  }
  table = std::move(waiting_.front());
  waiting_.pop_front();
  return true;
}

std::optional<size_t> WalkedTables::Count() const {
  // found_ no longer changes once counted_ is set.
  return counted_.load(std::memory_order_acquire) ? std::optional(found_) : std::nullopt;
}

bool WalkedTables::AtHand() const {
  const std::lock_guard lock(mutex_);
  return ended_ || !waiting_.empty();
}

}  // namespace inspect
