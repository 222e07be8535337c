// An inspection of many tables run on a thread of its own, its reports
// recorded on tapes (python/core/ReportTape.h) by the threads that inspect
// and taken a batch at a time in the order of the tables, so that a caller
// can go through them while the rest are inspected.

#ifndef ZENTROVA_PYTHON_CORE_INSPECTIONRUN_H_
#define ZENTROVA_PYTHON_CORE_INSPECTIONRUN_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pycore {

class InspectionRun {
 public:
  // Starts inspecting the tables at paths (each one table, never a folder
  // searched) on up to jobs threads, as zentrova-inspect --json does.
  InspectionRun(std::vector<std::string> paths, unsigned jobs);
  ~InspectionRun();
  InspectionRun(const InspectionRun&) = delete;
  InspectionRun& operator=(const InspectionRun&) = delete;

  // Waits for the next reports and returns their tapes, one after another
  // in the order of the paths; "" at the end.
  std::string Next();

  // Ends the run early, or waits for its end: the threads are gone when
  // it returns.
  void Stop();

 private:
  friend class QueueOutput;

  // Takes the reports of a piece of output; false once the run is to stop.
  // Waits while too many wait to be taken.
  bool Put(std::string piece);
  void Finish();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;  // pieces of output, whole tapes each
  bool finished_ = false;
  bool stopping_ = false;
  std::thread runner_;
};

}  // namespace pycore

#endif  // ZENTROVA_PYTHON_CORE_INSPECTIONRUN_H_
