#include "Batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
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

// A finished report waiting for its turn.
struct Slot {
  bool Ready = false;
  int Status = 0;
  std::string Output;
};

class Pool {
 public:
  Pool(const std::vector<std::filesystem::path>& tables, const BatchOptions& options)
      : tables_(tables), options_(options), window_(256 * size_t{options.Jobs}), slots_(window_) {}

  // Runs the workers and writes the reports from the calling thread.
  int Run(std::FILE* out, Progress& progress) {
    std::vector<std::jthread> workers;
    const size_t threads = std::clamp<size_t>(tables_.size(), 1, options_.Jobs);
    for (size_t i = 0; i < threads; ++i) workers.emplace_back([this] { Work(); });
    int worst = 0;
    size_t problems = 0;
    for (size_t i = 0; i < tables_.size(); ++i) {
      Slot slot;
      {
        std::unique_lock lock(mutex_);
        while (!slots_[i % window_].Ready) {
          if (ready_.wait_for(lock, std::chrono::milliseconds(200)) == std::cv_status::timeout) {
            progress.Update(i, tables_.size(), problems);
          }
        }
        slot = std::move(slots_[i % window_]);
        slots_[i % window_] = Slot{};
        ++written_;
      }
      free_.notify_all();
      worst = std::max(worst, slot.Status);
      if (slot.Status != 0) ++problems;
      std::fwrite(slot.Output.data(), 1, slot.Output.size(), out);
      progress.Update(i + 1, tables_.size(), problems);
    }
    progress.Clear();
    std::fflush(out);
    return worst;
  }

 private:
  void Work() {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex_);
        i = next_++;
        if (i >= tables_.size()) return;
        free_.wait(lock, [&] { return i < written_ + window_; });
      }
      Slot slot = Inspect(tables_[i]);
      {
        std::lock_guard lock(mutex_);
        slots_[i % window_] = std::move(slot);
      }
      ready_.notify_one();
    }
  }

  Slot Inspect(const std::filesystem::path& table) const {
    const TableReport report = InspectTable(table);
    Slot slot{true, Status(report), {}};
    if (options_.Quiet && slot.Status == 0) return slot;
    const std::string path = DisplayName(table);
    slot.Output = options_.Json ? JsonReport(path, report) : TextReport(path, report);
    return slot;
  }

  const std::vector<std::filesystem::path>& tables_;
  const BatchOptions& options_;
  const size_t window_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a slot was filled
  std::condition_variable free_;   // a report was written
  size_t next_ = 0;
  size_t written_ = 0;
};

}  // namespace

int RunBatch(const std::vector<std::filesystem::path>& tables, const BatchOptions& options, std::FILE* out,
             Progress& progress) {
  Pool pool(tables, options);
  return pool.Run(out, progress);
}

}  // namespace inspect
