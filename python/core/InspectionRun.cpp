/*
 * Runs a batch inspection on a background thread and hands its output to a caller through a
 * bounded queue. The runner writes through QueueOutput into Put, and the caller empties the queue
 * with Next. One mutex guards the queue and both flags, and one condition variable serves both
 * sides, hence notify_all at each change.
 */
#include "python/core/InspectionRun.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "inspect/Batch.h"
#include "inspect/Progress.h"
#include "inspect/Walk.h"
#include "platform/StandardOutput.h"
#include "python/core/ReportTape.h"

namespace pycore {

// The pieces of output waiting to be taken: a bound that keeps memory
// flat while the caller is slower than the inspection.
constexpr size_t kPiecesWaiting = 16;

// The batch's output, handed over to the run.
class QueueOutput final : public platform::Output {
 public:
  explicit QueueOutput(InspectionRun& run) : run_(run) {}

 protected:
  std::error_code Put(std::string_view bytes) override {
    return run_.Put(std::string(bytes)) ? std::error_code() : std::make_error_code(std::errc::operation_canceled);
  }
  std::error_code End() override { return {}; }

 private:
  InspectionRun& run_;
};

InspectionRun::InspectionRun(std::vector<std::string> paths, unsigned jobs) {
  runner_ = std::thread([this, paths = std::move(paths), jobs] {
    std::vector<inspect::Found> tables;
    tables.reserve(paths.size());
    for (const std::string& path : paths) tables.push_back({path, {}, false});
    inspect::BatchOptions options;
    options.Jobs = jobs;
    options.Format = AppendReportTape;
    QueueOutput out(*this);
    inspect::Progress progress(nullptr);
    inspect::TableList source(std::move(tables));
    inspect::RunBatch(source, options, out, progress);
    out.Close();
    // Comes after Close, so that output put until then is queued before Next can see the end.
    Finish();
  });
}

InspectionRun::~InspectionRun() { Stop(); }

bool InspectionRun::Put(std::string piece) {
  std::unique_lock lock(mutex_);
  // With 16 pieces queued, the next Put sleeps here until Next takes one or Stop sets the flag.
  changed_.wait(lock, [this] { return stopping_ || pieces_.size() < kPiecesWaiting; });
  if (stopping_) return false;
  pieces_.push_back(std::move(piece));
  changed_.notify_all();
  return true;
}

void InspectionRun::Finish() {
  const std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

std::string InspectionRun::Next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pieces_.empty() || finished_; });
  // Empty here means finished as well, so pieces queued before the end are still returned first.
  if (pieces_.empty()) return {};
  std::string piece = std::move(pieces_.front());
  pieces_.pop_front();
  changed_.notify_all();
  return piece;
}

void InspectionRun::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // Joined with the mutex released: the runner needs it in Put and Finish, and would deadlock
  // otherwise. A later Stop finds nothing to join.
  if (runner_.joinable()) runner_.join();
}

}  // namespace pycore
