// Plans the repair of arbitrary bytes as a table, under each way of
// taking a count below the records, and checks the plan: a table it
// refuses or finds nothing to mend in is left as it was; of a mended table,
// put together from the plan's pieces, every record is a record of the
// original, byte for byte and in order, and every byte of the original is
// in it, in the side file or among the header's bytes the mends replaced;
// it opens in the class, the inspection finds none of the mended problems
// in it, and a second plan finds nothing more to mend. A file that cannot
// be opened for writing is planned as any other.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
Diagnosis Diagnose(repair::CountFrom count, bool read_only = false) {
  repair::PlanOptions options;
  options.EndMarker = true;
  options.Odd = repair::OddFlags::kLive;
  options.Count = count;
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
    if (!piece.FromOriginal) {
      mended += piece.Bytes;
      continue;
    }
    Bytes copied = original.substr(piece.Copied.Offset, piece.Copied.Length);
    piece.MendFlags(0, copied.data(), copied.size());
    mended += copied;
  }
  return mended;
}

bool Odd(char flag) { return flag != ' ' && flag != '*' && flag != '\x1A'; }

// Every record of mended, as after describes it, is found in the original
// after the one before it, byte for byte but for a flag that was odd and is
// live now (the fuzz plans take odd flags as live).
bool RecordsAreTheOriginals(const Bytes& original, const Bytes& mended, const inspect::TableReport& after) {
  const auto start = static_cast<size_t>(after.HeaderLength);
  const auto length = static_cast<size_t>(after.RecordLength);
  const std::string_view from(original);
  size_t next = 1;  // where the bytes after the next record's flag may start
  for (int64_t r = 0; r < after.RecordsHeld; ++r) {
    const std::string_view record = std::string_view(mended).substr(start + static_cast<size_t>(r) * length, length);
    for (;;) {
      const size_t found = from.find(record.substr(1), next);
      if (found == from.npos) return false;
      next = found + 1;
      const char flag = from[found - 1];
      if (flag == record[0] || (Odd(flag) && record[0] == ' ')) break;
    }
    next += length - 1;
  }
  return true;
}

// Every byte of the original is in the mended table, the side file or the
// header's mended bytes: the ranges copied and cut run without a gap or an
// overlap to the end of the original, and each byte before them is the new
// header's at its place or one a mend replaced.
bool NothingLost(const Bytes& original, const repair::Plan& plan) {
  std::vector<repair::Range> ranges(plan.Table.Cuts);
  for (const repair::Piece& piece : plan.Table.Pieces) {
    if (piece.FromOriginal) ranges.push_back(piece.Copied);
  }
  std::erase_if(ranges, [](const repair::Range& r) { return r.Length == 0; });
  std::sort(ranges.begin(), ranges.end(),
            [](const repair::Range& a, const repair::Range& b) { return a.Offset < b.Offset; });
  uint64_t at = ranges.empty() ? original.size() : ranges[0].Offset;
  for (const repair::Range& range : ranges) {
    if (range.Offset != at) return false;
    at += range.Length;
  }
  if (at != original.size()) return false;
  const Bytes& header = plan.Table.Pieces.at(0).Bytes;
  const uint64_t before = ranges.empty() ? original.size() : ranges[0].Offset;
  for (uint64_t o = 0; o < before; ++o) {
    if (o < header.size() && header[o] == original[o]) continue;
    const bool replaced = std::any_of(plan.Mends.begin(), plan.Mends.end(), [&](const repair::Mend& m) {
      return m.Offset <= o && o - m.Offset < m.Old.size() && m.Old[o - m.Offset] == original[o];
    });
    if (!replaced) return false;
  }
  return true;
}

void CheckPlan(const Bytes& original, repair::CountFrom count) {
  fuzz_support::WriteTable(original);
  const Diagnosis before = Diagnose(count);
  const repair::Plan& plan = before.Plan;
  Check(fuzz_support::ReadTable() == original, "the plan writes nothing");
  if (!plan.Refusals.empty()) {
    Check(!plan.Writes(), "a refused table is not written");
    return;
  }
  if (plan.Mends.empty()) {
    Check(NamesMended(before.Report) && !AnyBytesAfterName(before.Report), "nothing to mend: none of the problems");
    return;
  }
  plan.Table.Validate();
  const Bytes mended = Assemble(original, plan.Table);
  Check(mended.size() == plan.Table.Length(), "the pieces' length");
  Check(NothingLost(original, plan), "every byte of the original is in the result, the side file or the mends");

  fuzz_support::WriteTable(mended);
  const Diagnosis after = Diagnose(count);
  Check(after.Report.Refused == inspect::Refusal::kNone, "the mended table opens");
  Check(NamesMended(after.Report) && !AnyBytesAfterName(after.Report), "no mended problem is left");
  Check(after.Plan.Refusals.empty() && after.Plan.Mends.empty(), "a second plan finds nothing to mend");
  Check(RecordsAreTheOriginals(original, mended, after.Report), "every record is one of the original's, in order");
  KVDBF table;
  Check(table.OpenDBF(fuzz_support::TablePath()), "the class opens the mended table");
  Check(table.ColumnsCount() == after.Report.Columns.size(), "the class's columns");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes original(reinterpret_cast<const char*>(data), size);
  fuzz_support::WriteTable(original);
  Check(SamePlan(Diagnose(repair::CountFrom::kRefuse, true).Plan, Diagnose(repair::CountFrom::kRefuse).Plan),
        "a file that cannot be opened for writing has the same plan");
  for (const repair::CountFrom count :
       {repair::CountFrom::kRefuse, repair::CountFrom::kHeader, repair::CountFrom::kFile}) {
    CheckPlan(original, count);
  }
  return 0;
}
