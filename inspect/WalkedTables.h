// The tables of the command line's paths, searched by a thread of its own
// while the run takes them: the first tables are inspected while the
// folders after them are still listed.

#ifndef ZENTROVA_INSPECT_WALKEDTABLES_H_
#define ZENTROVA_INSPECT_WALKEDTABLES_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "inspect/TableSource.h"
#include "inspect/Walk.h"

namespace inspect {

// The tables FindTables finds for paths, in its order. The search starts
// at once; the constructor returns once it has found more than enough
// tables or ended, so that a run of a few tables knows their count from
// the start. Where no thread can be started, the search is done in the
// constructor. What the search throws (memory ran short) is thrown by
// Next after the tables found before, and by every call after it. Holds
// the tables found and not yet taken. The destructor stops the search.
class WalkedTables final : public TableSource {
 public:
  WalkedTables(const std::vector<std::filesystem::path>& paths, size_t enough);
  ~WalkedTables() override;
  WalkedTables(const WalkedTables&) = delete;
  WalkedTables& operator=(const WalkedTables&) = delete;

  // Waits for the search when it has found no table not yet taken.
  bool Next(Found& table) override;
  // Known once the search has ended.
  std::optional<size_t> Count() const override;
  bool AtHand() const override;

 private:
  // Searches paths, handing what it finds over a batch at a time.
  void Search(const std::vector<std::filesystem::path>& paths);
  // Hands batch over, and ends the search with end. Throws Stopped once the
  // destructor has run.
  void Hand(std::vector<Found>& batch, bool end);

  mutable std::mutex mutex_;
  std::condition_variable changed_;  // tables were handed over, or the search ended
  std::deque<Found> waiting_;        // found and not yet taken
  size_t found_ = 0;                 // handed over so far
  bool ended_ = false;
  std::atomic<bool> counted_ = false;  // ended with every table found, so that Count is found_
  bool stopping_ = false;
  std::exception_ptr failure_;  // what the search threw
  std::jthread searcher_;
};

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_WALKEDTABLES_H_
