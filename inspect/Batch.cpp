#include "inspect/Batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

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

// A report waiting for its turn. Ready is set by the worker that filled
// the slot and cleared by the writer once the report is out.
struct Slot {
  std::atomic<bool> Ready = false;
  bool Failed = false;  // the worker could not make the report: the writer makes it
  int Status = 0;
  std::string Output;
};

// The workers take tables by an atomic counter and fill the slot of each;
// the calling thread writes the slots in order. A slot is filled again
// only once the writer has passed it, so at most window_ reports wait.
// Nothing is locked while a table is inspected or a report written: the
// mutex serves only the writer's timed wait for a slot that is not ready.
// A worker that fails (memory runs short) leaves its slot to the writer,
// who makes that report on its own thread, and ends, unless it is the
// last: where memory is short, fewer threads do the work.
class Pool {
 public:
  Pool(const std::vector<Found>& tables, const BatchOptions& options)
      : tables_(tables),
        options_(options),
        window_(256 * size_t{options.Jobs}),
        wake_every_(std::max<size_t>(1, window_ / 4)),
        slots_(std::make_unique<Slot[]>(window_)) {}

  // Runs the workers and writes the reports from the calling thread.
  int Run(platform::Output& out, Progress& progress) {
    // With one job, or one table, no thread is started: the calling
    // thread does it all, with nothing to hand over.
    std::vector<std::jthread> workers;
    const size_t threads = std::clamp<size_t>(tables_.size(), 1, options_.Jobs);
    try {
      if (threads > 1) {
        workers.reserve(threads);
        for (size_t i = 0; i < threads; ++i) {
          workers.emplace_back([this] { Work(); });
          live_.fetch_add(1);
        }
      }
    } catch (const std::exception&) {
      // The system starts no more threads (or has no memory for them):
      // those that started suffice.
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

  // Writes the reports in order; alone, makes them too.
  int Write(std::vector<std::jthread>& workers, platform::Output& out, Progress& progress) {
    const bool alone = workers.empty();
    int worst = 0;
    size_t problems = 0;
    // The report being written. Its memory goes back to the slot it came
    // from, for the next report made there: no report costs an allocation
    // once the slots have grown, and none is freed on another thread than
    // the one that made it.
    std::string output;
    for (size_t i = 0; i < tables_.size(); ++i) {
      Slot& slot = slots_[i % window_];
      if (alone) {
        // Alone, the calling thread may give one table's records the
        // threads that inspect no other tables.
        Inspect(tables_[i], slot, options_.Jobs);
      } else {
        if (!workers.empty()) AwaitReady(slot, i, progress, problems);
        // Once the workers are gone, what they did not make is the
        // writer's.
        if (!slot.Ready.load(std::memory_order_acquire)) slot.Failed = true;
        if (slot.Failed) Redo(i, slot, workers);
      }
      const int status = slot.Status;
      output.swap(slot.Output);
      slot.Output.clear();
      slot.Ready.store(false, std::memory_order_relaxed);
      // Publishes the cleared slot. Workers waiting for the window are
      // woken a quarter window at a time, and at the end.
      written_.store(i + 1, std::memory_order_release);
      if ((i + 1) % wake_every_ == 0 || i + 1 == tables_.size()) written_.notify_all();
      worst = std::max(worst, status);
      if (status != 0) ++problems;
      if (!output.empty()) progress.BeforeReport();
      if (!out.Write(output)) {
        Stop();
        break;
      }
      progress.Update(i + 1, tables_.size(), problems);
    }
    progress.Clear();
    return worst;
  }

  // Ends the workers' run: each takes no more tables, and none waits for
  // the window.
  void Stop() {
    next_.store(tables_.size(), std::memory_order_relaxed);
    written_.store(tables_.size(), std::memory_order_release);
    written_.notify_all();
  }

  // Makes the report of table i that a worker could not make. Where the
  // calling thread has not the memory for it either, the workers are
  // ended, their memory given back, and the rest made alone.
  void Redo(size_t i, Slot& slot, std::vector<std::jthread>& workers) {
    slot.Output.clear();
    try {
      Inspect(tables_[i], slot, 1);
      slot.Failed = false;
      return;
    } catch (const std::bad_alloc&) {
      if (workers.empty()) throw;
    }
    retreat_.store(true);
    // Moves the count a waiting worker waits on, so that it sees the
    // retreat.
    written_.store(tables_.size(), std::memory_order_release);
    written_.notify_all();
    workers.clear();
    slot.Output.clear();
    Inspect(tables_[i], slot, 1);
    slot.Failed = false;
  }

  void Work() {
    platform::OwnFileTable();
    for (;;) {
      const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= tables_.size() || retreat_.load()) return;
      for (size_t w = written_.load(std::memory_order_acquire); i >= w + window_ && !retreat_.load();
           w = written_.load(std::memory_order_acquire)) {
        written_.wait(w, std::memory_order_acquire);
      }
      if (retreat_.load()) return;
      Slot& slot = slots_[i % window_];
      try {
        Inspect(tables_[i], slot, 0);
        slot.Failed = false;
      } catch (const std::exception&) {
        slot.Failed = true;
      }
      const bool failed = slot.Failed;
      // With awaited_ read after Ready is set (both sequentially
      // consistent), either the writer sees Ready or this sees that the
      // writer waits for i; the empty lock makes sure the writer is inside
      // its wait before it is woken.
      slot.Ready.store(true);
      if (awaited_.load() == i) {
        { const std::lock_guard lock(mutex_); }
        ready_.notify_one();
      }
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

  // Waits for slot i, updating the progress line while it waits.
  void AwaitReady(const Slot& slot, size_t i, Progress& progress, size_t problems) {
    if (slot.Ready.load(std::memory_order_acquire)) return;
    std::unique_lock lock(mutex_);
    awaited_.store(i);
    while (!slot.Ready.load()) {
      if (ready_.wait_for(lock, std::chrono::milliseconds(200)) == std::cv_status::timeout) {
        progress.Update(i, tables_.size(), problems);
      }
    }
  }

  // Fills slot with the report of table. On a worker (threads 0), a
  // report whose records found no memory is a failure, for the writer to
  // make again.
  void Inspect(const Found& table, Slot& slot, unsigned threads) const {
    const TableReport report =
        table.Error ? NotSearched(table.Error)
                    : InspectTable(std::filesystem::path(table.Path), table.NormalFile, std::max(1u, threads));
    if (threads == 0 && report.Cells == CellsSkipped::kOutOfMemory) throw std::bad_alloc();
    slot.Status = Status(report);
    if (options_.Quiet && slot.Status == 0) return;
    const auto& path = DisplayName(table.Path);
    if (options_.Json) {
      AppendJsonReport(slot.Output, path, report);
    } else {
      slot.Output = TextReport(path, report);
    }
  }

  const std::vector<Found>& tables_;
  const BatchOptions& options_;
  const size_t window_;
  const size_t wake_every_;
  const std::unique_ptr<Slot[]> slots_;
  std::atomic<size_t> next_ = 0;     // the next table to take
  std::atomic<size_t> written_ = 0;  // reports written
  std::atomic<size_t> awaited_ = kNobody;
  std::atomic<size_t> live_ = 0;       // workers that take tables
  std::atomic<bool> retreat_ = false;  // the workers end: the writer makes the rest
  std::mutex mutex_;
  std::condition_variable ready_;  // the awaited slot was filled
};

}  // namespace

int RunBatch(const std::vector<Found>& tables, const BatchOptions& options, platform::Output& out, Progress& progress) {
  Pool pool(tables, options);
  return pool.Run(out, progress);
}

}  // namespace inspect
