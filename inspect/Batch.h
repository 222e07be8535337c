// Inspecting many tables at once: a pool of threads, the reports written
// in the order of the tables as they complete.

#ifndef ZENTROVA_INSPECT_BATCH_H_
#define ZENTROVA_INSPECT_BATCH_H_

#include <cstdio>
#include <filesystem>
#include <vector>

#include "Progress.h"

namespace inspect {

struct BatchOptions {
  bool Json = false;   // JSON lines instead of text blocks
  bool Quiet = false;  // only the reports of tables that are not sound
  unsigned Jobs = 1;   // threads, at least 1
};

// Inspects tables on options.Jobs threads and writes their reports to out
// in the order of tables; at most a bounded number of finished reports
// wait for an earlier one. Returns the highest status of a table (0, 1 or
// 2; 0 for no table).
int RunBatch(const std::vector<std::filesystem::path>& tables, const BatchOptions& options, std::FILE* out,
             Progress& progress);

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_BATCH_H_
