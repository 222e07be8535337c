// Inspecting many tables at once: a pool of threads, the reports written
// in the order of the tables as they complete.

#ifndef ZENTROVA_INSPECT_BATCH_H_
#define ZENTROVA_INSPECT_BATCH_H_

#include <functional>
#include <string>
#include <string_view>

#include "inspect/Progress.h"
#include "inspect/TableSource.h"
#include "platform/StandardOutput.h"

namespace inspect {

struct TableReport;

struct BatchOptions {
  bool Json = false;   // JSON lines instead of text blocks
  bool Quiet = false;  // only the reports of tables that are not sound
  unsigned Jobs = 1;   // threads, at least 1
  // When set, makes what is written for a table in place of its text or
  // JSON report, from its path in the reports' form and its report: appends
  // it to output, which is empty and may hold memory to use again. Called
  // on the threads that inspect, for any number of tables at once.
  std::function<void(std::string& output, std::string_view path, const TableReport& report)> Format = nullptr;
};

// Inspects the tables of source on up to options.Jobs threads and writes
// their reports to out in their order. The threads take the tables from
// source as they go, each once the report a bounded number before it is
// out: at most that many tables are held, and their finished reports wait
// for an earlier one. What out holds back is written before the writing
// waits for a table that source has yet to give. A place the search could
// not look into has a report of its own; a lone table has its records
// read on up to options.Jobs threads (a source that does not know its
// count has no lone table). When the system starts fewer threads, those
// that started do the work; with none, the calling thread does it alone.
// A report a worker could not make (memory ran short) is made on the
// calling thread, and that worker ends unless it is the last. A worker
// that finds no memory to take its next table ends once the reports of
// those it took are made, the last one too, and the calling thread takes
// the tables left alone. The run ends early once a write to out fails.
// Returns the highest status of a report (0, 1 or 2; 0 for none). Throws
// std::bad_alloc when even the calling thread alone has not the memory
// for a report or to take a table, and what else source throws, once the
// reports of the tables it gave before are written to out.
int RunBatch(TableSource& source, const BatchOptions& options, platform::Output& out, Progress& progress);

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_BATCH_H_
