#include "inspect/Batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "diagnosis/Findings.h"
#include "diagnosis/Inspect.h"
#include "diagnosis/ReportJson.h"
#include "diagnosis/ReportText.h"
#include "platform/Process.h"

namespace inspect {
namespace {

// The path for the reports: the bytes of a Linux name as they are, a
// Windows name in UTF-8. The platform's names are of one of the two types.
[[maybe_unused]] const std::string& DisplayName(const std::string& native) { return native; }
[[maybe_unused]] std::string DisplayName(const std::wstring& native) { return Utf8(native); }

// A table and its report waiting for its turn. Ready is set by the worker
// that filled the slot and cleared by the writer once the report is out.
struct Slot {
  std::atomic<bool> Ready = false;
  bool Failed = false;  // the worker could not make the report: the writer makes it
  int Status = 0;
  Found Table;  // from its taking until the next table takes the slot
  std::string Output;
};

// The workers take the tables from the source a few at a time (no more
// than are at hand), under a mutex that gives each its number, and fill
// the slot of each; the calling thread writes the slots in order. A table is taken only once the writer
// has passed its slot, so at most window_ tables are held and window_
// reports wait. Nothing is locked while a table is inspected or a report
// written: the mutex of the source serves only the taking, and mutex_
// only the writer's timed wait for a slot that is not ready. A worker that
// fails (memory runs short) leaves its slot to the writer, who makes that
// report on its own thread, and ends, unless it is the last: where memory
// is short, fewer threads do the work. A worker that finds no memory to
// take its next table makes the reports of those it took and ends, the
// last one too: the source is as it was, and once no worker is left the
// writer takes the rest itself.
class Pool {
 public:
  Pool(TableSource& source, const BatchOptions& options)
      : source_(source),
        options_(options),
        count_(source.Count()),
        window_(256 * size_t{options.Jobs}),
        wake_every_(std::max<size_t>(1, window_ / 4)),
        slots_(std::make_unique<Slot[]>(window_)) {}

  // Runs the workers and writes the reports from the calling thread.
  int Run(platform::Output& out, Progress& progress) {
    // With one job, or one table, no thread is started: the calling
    // thread does it all, with nothing to hand over.
    std::vector<std::jthread> workers;
    const size_t threads = std::clamp<size_t>(count_.value_or(options_.Jobs), 1, options_.Jobs);
    if (threads > 1) {
      // Counted before they start, so that a worker that ends at once
      // never leaves the count at none while others are still to start.
      live_.store(threads);
      try {
        workers.reserve(threads);
        for (size_t i = 0; i < threads; ++i) workers.emplace_back([this] { Work(); });
      } catch (const std::exception&) {
        // The system starts no more threads (or has no memory for them):
        // those that started suffice.
        live_.fetch_sub(threads - workers.size());
      }
    }
    try {
      return Write(workers, out, progress);
    } catch (...) {
      Stop();
      throw;
    }
  }

 private:
  static constexpr size_t kNobody = static_cast<size_t>(-1);

  // Tables a worker takes at once, where they are at hand, once the tables
  // it took last were each inspected within kQuick: where tables are that
  // quick, the taking is what the workers wait for, and fewer takings of
  // the lock let them all work. Slower tables are taken one at a time, so
  // that a few big ones go to as many threads.
  static constexpr size_t kTakenAtOnce = 64;
  static constexpr std::chrono::microseconds kQuick{100};

  // Writes the reports in order; alone, makes them too. Once the tables
  // have ended, rethrows what the source threw.
  int Write(std::vector<std::jthread>& workers, platform::Output& out, Progress& progress) {
    const bool alone = workers.empty();
    int worst = 0;
    size_t problems = 0;
    // The report being written. Its memory goes to out, which gives back
    // the memory of a report already written out, and that goes to the
    // slot for the next report made there: once the slots have grown no
    // report costs an allocation or a copy on this thread, and none is
    // freed on another thread than the one that made it.
    std::string output;
    bool ended = false;
    for (size_t i = 0;; ++i) {
      Slot& slot = slots_[i % window_];
      if (!workers.empty() && !AwaitReady(slot, i, out, progress, problems)) {
        ended = end_.load() <= i;
        if (ended) break;
        // Every worker has left, short of memory to take a table.
        workers.clear();
      }
      if (workers.empty() && !slot.Ready.load(std::memory_order_acquire)) {
        // Alone, or once the workers are gone: the tables they did not
        // take are the writer's.
        if (!source_.AtHand()) out.Flush();
        ended = Take(false, 1).Count == 0;
        if (ended) break;
        if (alone) {
          // Alone, the calling thread may give one table's records the
          // threads that inspect no other tables.
          Inspect(slot, options_.Jobs);
        } else {
          slot.Failed = true;
        }
      }
      if (slot.Failed) Redo(slot, workers);
      const int status = slot.Status;
      output.swap(slot.Output);
      slot.Output.clear();
      slot.Ready.store(false, std::memory_order_relaxed);
      // Publishes the cleared slot. Workers waiting for the window are
      // woken a quarter window at a time, and whenever the writer waits.
      written_.store(i + 1, std::memory_order_release);
      if ((i + 1) % wake_every_ == 0) written_.notify_all();
      worst = std::max(worst, status);
      if (status != 0) ++problems;
      if (!output.empty()) progress.BeforeReport();
      if (!out.Give(output)) {
        Stop();
        break;
      }
      progress.Update(i + 1, source_.Count(), problems);
    }
    progress.Clear();
    if (ended && failure_) std::rethrow_exception(failure_);
    return worst;
  }

  // Ends the workers' run: each takes no more tables, and none waits for
  // the window.
  void Stop() {
    retreat_.store(true);
    // Moves the count a waiting worker waits on, so that it sees the end.
    written_.fetch_add(1, std::memory_order_release);
    written_.notify_all();
  }

  // Tables taken at once: Count of them from number First on. Starved is
  // set when a worker found no memory to take one more.
  struct Taking {
    size_t First = 0;
    size_t Count = 0;
    bool Starved = false;
  };

  // Takes up to most tables from the source into their slots, the first
  // numbered first: fewer once the source would wait for input, the window
  // is full or a worker finds no memory for the next, none once the tables
  // have ended (what the source threw is kept for the writer, but for a
  // worker's shortage of memory: the source is as it was, for the threads
  // that go on). A worker takes tables only once the first one's slot is
  // free, and none once the workers end.
  Taking Take(bool worker, size_t most) {
    Taking taken;
    const std::lock_guard lock(source_mutex_);
    if (ended_) return taken;
    const size_t first = taken.First = taken_.load(std::memory_order_relaxed);
    if (worker) {
      // Whoever holds the lock waits for the slot that every other worker
      // waits for too.
      for (size_t w = written_.load(std::memory_order_acquire); !retreat_.load() && first >= w + window_;
           w = written_.load(std::memory_order_acquire)) {
        written_.wait(w, std::memory_order_acquire);
      }
      if (retreat_.load()) return taken;
    }
    size_t& count = taken.Count;
    try {
      while (count == 0 ||
             (count < most && first + count < written_.load(std::memory_order_acquire) + window_ && source_.AtHand())) {
        if (!source_.Next(slots_[(first + count) % window_].Table)) {
          ended_ = true;
          break;
        }
        ++count;
      }
    } catch (const std::bad_alloc&) {
      taken.Starved = worker;
      if (!worker) {
        failure_ = std::current_exception();
        ended_ = true;
      }
    } catch (...) {
      failure_ = std::current_exception();
      ended_ = true;
    }
    taken_.store(first + count);
    if (ended_) {
      // As a worker's Ready (see Work), the end reaches a writer that
      // waits for the slot after the last.
      end_.store(first + count);
      if (awaited_.load() == first + count) WakeWriter();
    }
    return taken;
  }

  // Makes the report that a worker could not make. Where the calling
  // thread has not the memory for it either, the workers are ended, their
  // memory given back, and the rest made alone.
  void Redo(Slot& slot, std::vector<std::jthread>& workers) {
    slot.Output.clear();
    try {
      Inspect(slot, 1);
      slot.Failed = false;
      return;
    } catch (const std::bad_alloc&) {
      if (workers.empty()) throw;
    }
    Stop();
    workers.clear();
    slot.Output.clear();
    Inspect(slot, 1);
    slot.Failed = false;
  }

  void Work() {
    platform::OwnFileTable();
    size_t most = 1;
    for (;;) {
      const Taking taken = Take(true, most);
      if (taken.Count == 0 && !taken.Starved) return;
      const auto start = std::chrono::steady_clock::now();
      bool failed = false;
      for (size_t i = taken.First; i < taken.First + taken.Count; ++i) {
        Slot& slot = slots_[i % window_];
        try {
          Inspect(slot, 0);
          slot.Failed = false;
        } catch (const std::exception&) {
          slot.Failed = true;
          failed = true;
        }
        // With awaited_ read after Ready is set (both sequentially
        // consistent), either the writer sees Ready or this sees that the
        // writer waits for i.
        slot.Ready.store(true);
        if (awaited_.load() == i) WakeWriter();
      }
      if (taken.Starved) {
        // Its reports are made first, so that once none is left every
        // table taken has its report.
        if (live_.fetch_sub(1) == 1) WakeWriter();
        return;
      }
      most = std::chrono::steady_clock::now() - start < kQuick * taken.Count ? kTakenAtOnce : 1;
      if (failed && Leave()) return;
    }
  }

  // Counts this worker out, unless it is the last; true when it was
  // counted out.
  bool Leave() {
    for (size_t live = live_.load(); live > 1;) {
      if (live_.compare_exchange_weak(live, live - 1)) return true;
    }
    return false;
  }

  // Wakes the writer from its wait for a slot; the empty lock makes sure
  // it is inside that wait, or has yet to look at what changed.
  void WakeWriter() {
    { const std::lock_guard lock(mutex_); }
    ready_.notify_one();
  }

  // Waits for slot i, updating the progress line while it waits; false
  // when the tables ended before i, or no worker is left (every table
  // they took has its report then). A wait for a table the source has yet
  // to give first writes out what out holds, since that may take long.
  bool AwaitReady(const Slot& slot, size_t i, platform::Output& out, Progress& progress, size_t problems) {
    if (slot.Ready.load(std::memory_order_acquire)) return true;
    written_.notify_all();
    if (i >= taken_.load()) out.Flush();
    std::unique_lock lock(mutex_);
    awaited_.store(i);
    for (;;) {
      if (slot.Ready.load()) return true;
      if (end_.load() <= i || live_.load() == 0) return false;
      if (ready_.wait_for(lock, std::chrono::milliseconds(200)) == std::cv_status::timeout) {
        progress.Update(i, source_.Count(), problems);
      }
    }
  }

  // Fills slot with the report of its table. On a worker (threads 0), a
  // report whose records found no memory is a failure, for the writer to
  // make again.
  void Inspect(Slot& slot, unsigned threads) const {
    const Found& table = slot.Table;
    const TableReport report =
        table.Error ? NotSearched(table.Error)
                    : InspectTable(std::filesystem::path(table.Path), table.NormalFile, std::max(1u, threads));
    if (threads == 0 && report.Cells == CellsSkipped::kOutOfMemory) throw std::bad_alloc();
    slot.Status = Status(report);
    if (options_.Quiet && slot.Status == 0) return;
    const auto& path = DisplayName(table.Path);
    if (options_.Format) {
      options_.Format(slot.Output, path, report);
    } else if (options_.Json) {
      AppendJsonReport(slot.Output, path, report);
    } else {
      slot.Output = TextReport(path, report);
    }
  }

  TableSource& source_;
  const BatchOptions& options_;
  const std::optional<size_t> count_;  // the tables, where the source knew at the start
  const size_t window_;
  const size_t wake_every_;
  const std::unique_ptr<Slot[]> slots_;
  std::mutex source_mutex_;
  bool ended_ = false;                 // the source has no more tables
  std::exception_ptr failure_;         // what it threw
  std::atomic<size_t> taken_ = 0;      // tables taken from the source
  std::atomic<size_t> end_ = kNobody;  // their number once it has no more
  std::atomic<size_t> written_ = 0;    // reports written
  std::atomic<size_t> awaited_ = kNobody;
  std::atomic<size_t> live_ = 0;       // workers that take tables
  std::atomic<bool> retreat_ = false;  // the workers end: the writer makes the rest
  std::mutex mutex_;
  std::condition_variable ready_;  // the awaited slot was filled, or the tables ended
};

}  // namespace

int RunBatch(TableSource& source, const BatchOptions& options, platform::Output& out, Progress& progress) {
  Pool pool(source, options);
  return pool.Run(out, progress);
}

}  // namespace inspect
