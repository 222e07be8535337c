// The repair of one table: its diagnosis, the plan of its mends, their
// writing, and the diagnosis of the result, with the table's exit status.

#ifndef ZENTROVA_REPAIR_REPAIRTABLE_H_
#define ZENTROVA_REPAIR_REPAIRTABLE_H_

#include <filesystem>
#include <string>

#include "diagnosis/Inspect.h"
#include "platform/FileSystem.h"
#include "repair/Plan.h"
#include "repair/Writer.h"

namespace repair {

// The exit status bits; a run's status is those of its tables together.
inline constexpr int kMended = 1;  // something mended, or in a dry run would be
inline constexpr int kLeft = 4;    // problems left that the repair cannot mend
inline constexpr int kOperational =
    8;                             // a table that could not be read or written, an output that could not be written
inline constexpr int kUsage = 16;  // a command line that cannot be parsed

enum class WriteMode { kDryRun, kInPlace, kOutput };

struct RepairOptions {
  PlanOptions Plan;
  WriteMode Mode = WriteMode::kDryRun;
  std::wstring Output;  // for kOutput
  bool Force = false;   // kOutput: replace a normal file of the output's name
  std::wstring BackupSuffix = kDefaultBackupSuffix;
};

struct Outcome {
  inspect::TableReport Before;
  Plan Mends;
  bool Written = false;
  WriteResult Result;          // when Written
  inspect::TableReport After;  // the result's diagnosis, when Written
  std::string Error;           // an operational error, in a few words; "" for none
  int Status = 0;              // the bits above
};

// Repairs the table at path as options say, writing through fs. Never
// throws for what the file holds or for a failure of the system: those are
// in the outcome.
Outcome RepairTable(platform::FileSystem& fs, const std::filesystem::path& path, const RepairOptions& options);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_REPAIRTABLE_H_
