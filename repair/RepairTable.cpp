/*
 * Takes one table through diagnosis, plan, write and second diagnosis, gathering everything in one
 * Outcome. Each stage runs only if the one before left something to work on, and the plan is made
 * from the first diagnosis. Failures become text in Error, from which, with the plan and the
 * second diagnosis, the exit status is worked out at the end.
 */
#include "repair/RepairTable.h"

#include <exception>
#include <memory>
#include <new>

#include "diagnosis/Findings.h"
#include "diagnosis/Names.h"
#include "platform/Process.h"

namespace repair {
namespace {

// The diagnosis's refusals that leave nothing to read.
bool Unreadable(inspect::Refusal refusal) {
  return refusal == inspect::Refusal::kMissing || refusal == inspect::Refusal::kDirectory ||
         refusal == inspect::Refusal::kNotNormalFile || refusal == inspect::Refusal::kUnreadable;
}

// Leaves Written false and the reason in Error when the writer refuses. An exception from the
// writer passes through to RepairTable, which turns it into Error.
void Write(platform::FileSystem& fs, const std::filesystem::path& path, const RepairOptions& options,
           Outcome& outcome) {
  const std::wstring table = platform::FileName(path);
  outcome.Result = options.Mode == WriteMode::kInPlace
                       ? WriteInPlace(fs, outcome.Mends.Table, table, options.BackupSuffix)
                       : WriteToOutput(fs, outcome.Mends.Table, table, options.Output, options.Force);
  if (outcome.Result.Refused != WriteRefusal::kNone) {
    outcome.Error = RefusalText(outcome.Result.Refused);
    if (!outcome.Result.InTheWay.empty()) outcome.Error += ": " + platform::NameBytes(outcome.Result.InTheWay);
    if (outcome.Result.Refused == WriteRefusal::kAttributesNotKept) {
      for (size_t i = 0; i < outcome.Result.NotKept.size(); ++i) {
        outcome.Error += (i == 0 ? ": " : ", ") + outcome.Result.NotKept[i];
      }
    }
    return;
  }
  outcome.Written = true;
  // Here Written and Error are both set, so the status gets kOperational without kMended although
  // the mended table is in place.
  if (!outcome.Result.NewestBytes.empty()) {
    outcome.Error =
        "another program wrote to the table while the mended table took its place: its newest bytes are "
        "in " +
        platform::NameBytes(outcome.Result.NewestBytes) + ", not in the mended table";
  }
  outcome.After = inspect::InspectTable(platform::SystemPath(outcome.Result.Result), false, options.Plan.Threads);
}

// The notes (a missing end marker among them) are no problems.
bool ProblemsLeft(const inspect::TableReport& report) {
  return report.Refused != inspect::Refusal::kNone || !inspect::TableWarnings(report).empty();
}

}  // namespace

Outcome RepairTable(platform::FileSystem& fs, const std::filesystem::path& path, const RepairOptions& options) {
  Outcome outcome;
  try {
    outcome.Before = inspect::InspectTable(path, false, options.Plan.Threads);
  } catch (const std::bad_alloc&) {
    // The assignment never happened, so Before still has its initial values apart from this mark.
    outcome.Before.Cells = inspect::CellsSkipped::kOutOfMemory;
  }
  if (Unreadable(outcome.Before.Refused)) {
    outcome.Error = std::string(inspect::RefusalText(outcome.Before.Refused));
    if (!outcome.Before.Detail.empty()) outcome.Error += ": " + outcome.Before.Detail;
    outcome.Status = kOperational;
    return outcome;
  }
  // Mends are planned only from what the whole table holds.
  if (!outcome.Before.ReadWhole()) {
    // A negative ReadErrorAt means that no read failed, which leaves memory as the reason given.
    outcome.Error = outcome.Before.ReadErrorAt >= 0 ? "cannot be read whole: " + outcome.Before.ReadError
                                                    : std::string("out of memory");
    outcome.Status = kOperational;
    return outcome;
  }
  try {
    const std::unique_ptr<platform::File> file =
        platform::CurrentEnv().Open(platform::FileName(path), platform::OpenMode::kReadOnly);
    outcome.Mends = MakePlan(*file, outcome.Before, options.Plan);
    // Closed before Write, which in place renames a new file over this one.
    file->Close();
    if (outcome.Mends.Writes() && options.Mode != WriteMode::kDryRun) Write(fs, path, options, outcome);
  } catch (const std::exception& e) {
    outcome.Error = e.what();
  }

  const Plan& plan = outcome.Mends;
  if (!outcome.Error.empty()) outcome.Status |= kOperational;
  if (plan.Writes() && outcome.Error.empty()) outcome.Status |= kMended;
  // Once written, the new diagnosis decides; otherwise the plan does. A written table with a
  // warning left gives 1 | 4 = 5; a refused write whose plan left problems gives 8 | 4 = 12.
  const bool left = outcome.Written ? ProblemsLeft(outcome.After) : !plan.Refusals.empty() || !plan.Left.empty();
  if (left) outcome.Status |= kLeft;
  return outcome;
}

}  // namespace repair
