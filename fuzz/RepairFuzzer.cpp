// Plans the repair of arbitrary bytes as a table and checks the plan: a
// table it refuses or finds nothing to mend in is left as it was; a
// mended table, put together from the plan's pieces, opens in the class,
// the inspection finds none of the mended problems in it, and a second
// plan finds nothing more to mend. A file that cannot be opened for
// writing is planned as any other.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "KVDBF.h"
#include "diagnosis/Findings.h"
#include "diagnosis/Inspect.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableFile.h"
#include "platform/Env.h"
#include "repair/MendedTable.h"
#include "repair/Plan.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Check;

// The warnings the mends remove.
constexpr std::string_view kMended[] = {"record-count",  "stray-bytes",          "header-length", "no-terminator",
                                        "record-length", "end-marker-misplaced", "odd-flags"};

struct Diagnosis {
  inspect::TableReport Report;
  repair::Plan Plan;
};

// The plan of the table as it is on disk; with read_only, as if it could
// not be opened for writing, which the inspection finds before the rest.
Diagnosis Diagnose(bool read_only = false) {
  repair::PlanOptions options;
  options.EndMarker = true;
  options.Odd = repair::OddFlags::kLive;
  Diagnosis d;
  const std::unique_ptr<platform::File> file =
      platform::CurrentEnv().Open(fuzz_support::TablePath(), platform::OpenMode::kReadOnly);
  if (read_only) d.Report.Refused = inspect::Refusal::kReadOnly;
  inspect::InspectFile(*file, file->Facts().Length, d.Report);
  d.Plan = repair::MakePlan(*file, d.Report, options);
  return d;
}

bool NamesMended(const inspect::TableReport& report) {
  const auto warnings = inspect::TableWarnings(report);
  return std::none_of(std::begin(kMended), std::end(kMended), [&](std::string_view w) {
    return std::find(warnings.begin(), warnings.end(), w) != warnings.end();
  });
}

bool AnyBytesAfterName(const inspect::TableReport& report) {
  return std::any_of(report.Columns.begin(), report.Columns.end(),
                     [](const inspect::ColumnReport& c) { return c.Warnings.BytesAfterName; });
}

// The same mends and the same refusals.
bool SamePlan(const repair::Plan& a, const repair::Plan& b) {
  const auto same_mend = [](const repair::Mend& x, const repair::Mend& y) {
    return x.What == y.What && x.Offset == y.Offset && x.Old == y.Old && x.New == y.New;
  };
  const auto same_problem = [](const repair::Problem& x, const repair::Problem& y) { return x.What == y.What; };
  return std::equal(a.Mends.begin(), a.Mends.end(), b.Mends.begin(), b.Mends.end(), same_mend) &&
         std::equal(a.Refusals.begin(), a.Refusals.end(), b.Refusals.begin(), b.Refusals.end(), same_problem);
}

Bytes Assemble(const Bytes& original, const repair::MendedTable& table) {
  Bytes mended;
  for (const repair::Piece& piece : table.Pieces) {
    mended += piece.FromOriginal ? original.substr(piece.Copied.Offset, piece.Copied.Length) : piece.Bytes;
  }
  return mended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes original(reinterpret_cast<const char*>(data), size);
  fuzz_support::WriteTable(original);
  const Diagnosis before = Diagnose();
  const repair::Plan& plan = before.Plan;
  Check(fuzz_support::ReadTable() == original, "the plan writes nothing");
  Check(SamePlan(Diagnose(true).Plan, plan), "a file that cannot be opened for writing has the same plan");
  if (!plan.Refusals.empty()) {
    Check(!plan.Writes(), "a refused table is not written");
    return 0;
  }
  if (plan.Mends.empty()) {
    Check(NamesMended(before.Report) && !AnyBytesAfterName(before.Report), "nothing to mend: none of the problems");
    return 0;
  }
  plan.Table.Validate();
  const Bytes mended = Assemble(original, plan.Table);
  Check(mended.size() == plan.Table.Length(), "the pieces' length");

  fuzz_support::WriteTable(mended);
  const Diagnosis after = Diagnose();
  Check(after.Report.Refused == inspect::Refusal::kNone, "the mended table opens");
  Check(NamesMended(after.Report) && !AnyBytesAfterName(after.Report), "no mended problem is left");
  Check(after.Plan.Refusals.empty() && after.Plan.Mends.empty(), "a second plan finds nothing to mend");
  KVDBF table;
  Check(table.OpenDBF(fuzz_support::TablePath()), "the class opens the mended table");
  Check(table.ColumnsCount() == after.Report.Columns.size(), "the class's columns");
  return 0;
}
