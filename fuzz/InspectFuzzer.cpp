// Inspects arbitrary bytes as a table and checks the findings against the
// bytes and against the table class: the diagnosis says the table opens
// exactly when OpenDBF opens it, with the same columns. Both reports are
// made.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "Findings.h"
#include "FuzzSupport.h"
#include "Inspect.h"
#include "KVDBF.h"
#include "Platform.h"
#include "ReportJson.h"
#include "ReportText.h"
#include "TableFile.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Check;

void CheckAgainstTheClass(const inspect::TableReport& report) {
  KVDBF table;
  bool opened = false;
  bool overflow = false;
  try {
    opened = table.OpenDBF(fuzz_support::TablePath());
  } catch (const std::overflow_error&) {
    overflow = true;
  }
  Check(opened == (report.Refused == inspect::Refusal::kNone), "opens exactly when the class opens the table");
  Check(overflow == (report.Refused == inspect::Refusal::kTooManyColumns),
        "too many columns exactly when the class says so");
  if (opened) Check(table.ColumnsCount() == report.Columns.size(), "the class's columns");
}

void CheckRecordArea(const inspect::TableReport& r) {
  if (r.HeaderLength < 0 || r.RecordLength <= 0 || r.HeaderLength > r.FileLength) {
    Check(r.RecordsHeld == 0 && r.StrayBytes == 0, "no record area, no records");
    return;
  }
  const int64_t rest = r.FileLength - r.HeaderLength - r.RecordsHeld * r.RecordLength;
  Check(rest >= 0 && rest < r.RecordLength, "the records held are the whole records in the file");
  Check(r.StrayBytes == rest || r.StrayBytes == rest - 1, "stray bytes are the rest, less a marker");
  Check(r.Deleted + r.OddFlags <= r.RecordsHeld, "flags are counted over the records held");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteTable(Bytes(reinterpret_cast<const char*>(data), size));
  // Opened for reading only, as the tool opens a table: a write or a new
  // length would throw, which is a finding.
  inspect::TableReport report;
  const std::unique_ptr<platform::File> file =
      platform::CurrentEnv().Open(fuzz_support::TablePath(), platform::OpenMode::kReadOnly);
  inspect::InspectFile(*file, file->Facts().Length, report);
  Check(report.HeaderRead == (size >= 32), "the header is read from 32 bytes on");
  Check(report.Columns.size() <= 255, "at most 255 columns");
  if (report.HeaderRead) CheckRecordArea(report);
  CheckAgainstTheClass(report);

  // The reports are made whatever the bytes: the JSON line names the
  // status, the text has one line per finding.
  const std::string json = inspect::JsonReport("t.dbf", report);
  Check(json.find("\"status\":" + std::to_string(inspect::Status(report))) != std::string::npos, "the JSON status");
  const std::string text = inspect::TextReport("t.dbf", report);
  const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  const size_t findings =
      report.HeaderRead ? 10 + (report.StrayBytes > 0) + (report.OddFlags > 0) + report.Columns.size() : 1;
  Check(lines == 2 + findings, "the text: the path, the findings and a blank line");
  return 0;
}
