#include "Batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Findings.h"
#include "Inspect.h"
#include "Platform.h"
#include "Process.h"
#include "ReportJson.h"
#include "ReportText.h"

namespace inspect {
namespace {

// The path in UTF-8. A Windows name that is not whole UTF-16 has no UTF-8
// form: it is shown through the ANSI code page.
std::string DisplayName(const std::filesystem::path& path) {
  try {
    const std::u8string name = path.u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
  } catch (const std::exception&) {
    return platform::UnicodeToAnsi(platform::FileName(path));
  }
}

// A report waiting for its turn. Ready is set by the worker that filled
// the slot and cleared by the writer once the report is out.
struct Slot {
  std::atomic<bool> Ready = false;
  int Status = 0;
  std::string Output;
};

// The workers take tables by an atomic counter and fill the slot of each;
// the calling thread writes the slots in order. A slot is filled again
// only once the writer has passed it, so at most window_ reports wait.
// Nothing is locked while a table is inspected or a report written: the
// mutex serves only the writer's timed wait for a slot that is not ready.
class Pool {
 public:
  Pool(const std::vector<std::filesystem::path>& tables, const BatchOptions& options)
      : tables_(tables),
        options_(options),
        window_(256 * size_t{options.Jobs}),
        wake_every_(std::max<size_t>(1, window_ / 4)),
        slots_(std::make_unique<Slot[]>(window_)) {}

  // Runs the workers and writes the reports from the calling thread.
  int Run(std::FILE* out, Progress& progress) {
    std::vector<std::jthread> workers;
    const size_t threads = std::clamp<size_t>(tables_.size(), 1, options_.Jobs);
    for (size_t i = 0; i < threads; ++i) workers.emplace_back([this] { Work(); });
    int worst = 0;
    size_t problems = 0;
    for (size_t i = 0; i < tables_.size(); ++i) {
      Slot& slot = slots_[i % window_];
      AwaitReady(slot, i, progress, problems);
      const int status = slot.Status;
      const std::string output = std::move(slot.Output);
      slot.Output.clear();
      slot.Ready.store(false, std::memory_order_relaxed);
      // Publishes the cleared slot. Workers waiting for the window are
      // woken a quarter window at a time, and at the end.
      written_.store(i + 1, std::memory_order_release);
      if ((i + 1) % wake_every_ == 0 || i + 1 == tables_.size()) written_.notify_all();
      worst = std::max(worst, status);
      if (status != 0) ++problems;
      std::fwrite(output.data(), 1, output.size(), out);
      progress.Update(i + 1, tables_.size(), problems);
    }
    progress.Clear();
    std::fflush(out);
    return worst;
  }

 private:
  static constexpr size_t kNobody = static_cast<size_t>(-1);

  void Work() {
    for (;;) {
      const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= tables_.size()) return;
      for (size_t w = written_.load(std::memory_order_acquire); i >= w + window_;
           w = written_.load(std::memory_order_acquire)) {
        written_.wait(w, std::memory_order_acquire);
      }
      Slot& slot = slots_[i % window_];
      Inspect(tables_[i], slot);
      // With awaited_ read after Ready is set (both sequentially
      // consistent), either the writer sees Ready or this sees that the
      // writer waits for i; the empty lock makes sure the writer is inside
      // its wait before it is woken.
      slot.Ready.store(true);
      if (awaited_.load() == i) {
        { const std::lock_guard lock(mutex_); }
        ready_.notify_one();
      }
    }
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

  void Inspect(const std::filesystem::path& table, Slot& slot) const {
    const TableReport report = InspectTable(table);
    slot.Status = Status(report);
    if (options_.Quiet && slot.Status == 0) return;
    const std::string path = DisplayName(table);
    slot.Output = options_.Json ? JsonReport(path, report) : TextReport(path, report);
  }

  const std::vector<std::filesystem::path>& tables_;
  const BatchOptions& options_;
  const size_t window_;
  const size_t wake_every_;
  const std::unique_ptr<Slot[]> slots_;
  std::atomic<size_t> next_ = 0;     // the next table to take
  std::atomic<size_t> written_ = 0;  // reports written
  std::atomic<size_t> awaited_ = kNobody;
  std::mutex mutex_;
  std::condition_variable ready_;  // the awaited slot was filled
};

}  // namespace

int RunBatch(const std::vector<std::filesystem::path>& tables, const BatchOptions& options, std::FILE* out,
             Progress& progress) {
  Pool pool(tables, options);
  return pool.Run(out, progress);
}

}  // namespace inspect
