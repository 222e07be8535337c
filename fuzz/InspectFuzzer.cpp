// Inspects arbitrary bytes as a table and checks the findings against the
// bytes and against the table class: the diagnosis says the table opens
// exactly when OpenDBF opens it, with the same columns. Both reports are
// made.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "KVDBF.h"
#include "diagnosis/Findings.h"
#include "diagnosis/Inspect.h"
#include "diagnosis/ReportJson.h"
#include "diagnosis/ReportText.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableFile.h"
#include "platform/Env.h"
#include "table/Format.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Check;

void CheckAgainstTheClass(const inspect::TableReport& report, const uint8_t* data, size_t size) {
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
  // The class counts a first descriptor that the file holds only in part;
  // the inspection lists only what the file holds. Taken from the bytes:
  // the report's terminator is the table's own where its descriptors are
  // not the checker's (dBASE 7) or a line feed stands in its place.
  constexpr auto kHeader = static_cast<size_t>(dbf::kHeaderSize);
  // Bytes past the end read as zeros.
  const bool terminator = size > kHeader && data[kHeader] == dbf::kTerminator;
  const size_t partial = size >= kHeader && size < 2 * kHeader && !terminator ? 1 : 0;
  if (opened) {
    Check(table.ColumnsCount() == static_cast<size_t>(report.ScannedColumns) + partial, "the class's columns");
  }
}

void CheckRecordArea(const inspect::TableReport& r) {
  if (!r.RecordsKnown() || r.HeaderLength > r.FileLength) {
    Check(r.RecordsHeld == 0 && r.StrayBytes == 0, "no record area, no records");
    Check(r.Cells != inspect::CellsSkipped::kNo, "no records, no cells checked");
    return;
  }
  const int64_t rest = r.FileLength - r.HeaderLength - r.RecordsHeld * r.RecordLength;
  Check(rest >= 0 && rest < r.RecordLength, "the records held are the whole records in the file");
  Check(r.StrayBytes == rest || r.StrayBytes == rest - 1, "stray bytes are the rest, less a marker");
  Check(r.Deleted + r.OddFlags <= r.RecordsHeld, "flags are counted over the records held");
  for (const inspect::ColumnReport& c : r.Columns) {
    const inspect::CellTally& t = c.Cells;
    Check(t.Bad + t.Overflow + t.LeftAligned + t.Exponent + t.NulPadded <= r.RecordsHeld,
          "cells are counted over the records held");
    Check(t.FirstBad.size() == std::min<size_t>(static_cast<size_t>(t.Bad), inspect::kCellSamples),
          "the first bad cells are kept");
    for (const inspect::CellSample& sample : t.FirstBad) {
      Check(sample.Record >= 1 && sample.Record <= r.RecordsHeld, "a bad cell's record is held");
      Check(sample.Bytes.size() == static_cast<size_t>(c.Width), "a bad cell's bytes are the cell");
    }
  }
}

// The text's high bytes are those of the C cells of the live records, each
// reading accounts for every one of them, and only a reading with bytes is
// suggested.
void CheckTextCodePage(const inspect::TableReport& r, const uint8_t* data) {
  const inspect::CodePageEvidence& e = r.TextCodePage;
  if (r.Cells != inspect::CellsSkipped::kNo) {
    Check(e.HighBytes == 0 && e.Readings.empty(), "no cells checked, no text weighed");
    return;
  }
  if (r.RecordsHeld <= inspect::kTextSampleRecords) {
    int64_t high = 0;
    for (int64_t record = 0; record < r.RecordsHeld; ++record) {
      const uint8_t* bytes = data + r.HeaderLength + record * r.RecordLength;
      if (bytes[0] != ' ') continue;
      for (const inspect::ColumnReport& c : r.Columns) {
        if (c.Type != 'C' || c.Width == 0 || c.Offset + c.Width > r.RecordLength) continue;
        high += std::count_if(bytes + c.Offset, bytes + c.Offset + c.Width, [](uint8_t b) { return b >= 0x80; });
      }
    }
    Check(e.HighBytes == high, "the high bytes are those of the live records' text cells");
  }
  for (const inspect::PageReading& reading : e.Readings) {
    Check(!reading.CodePages.empty(), "a reading names its pages");
    Check(reading.Letters + reading.Punctuation + reading.Other == e.HighBytes, "a reading accounts for every byte");
  }
  Check((e.Suggestion() != nullptr) == (e.Why == inspect::NoSuggestion::kNone), "a suggestion or its reason");
  Check(e.Suggestion() == nullptr || e.HighBytes > 0, "nothing is suggested for ASCII");
}

// The table file read as under a limit on memory: a read of more than
// budget bytes at once finds no memory for its buffer.
class LimitedFile final : public platform::File {
 public:
  LimitedFile(platform::File& file, size_t budget) : file_(file), budget_(budget) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    if (count > budget_) throw std::bad_alloc();
    return file_.ReadAt(offset, data, count);
  }
  void WriteAt(uint64_t offset, const char* data, size_t count) override { file_.WriteAt(offset, data, count); }
  uint64_t Length() override { return file_.Length(); }
  void Truncate(uint64_t length) override { file_.Truncate(length); }
  void Close() override { file_.Close(); }

 private:
  platform::File& file_;
  size_t budget_;
};

// The verdict is the same on several threads and under a limit on memory;
// on threads the whole report is the same. Only a limit too low for the
// header and the descriptors stops the inspection.
void CheckUnderPressure(platform::File& file, const inspect::TableReport& report, const std::string& json,
                        uint8_t seed) {
  const uint64_t length = file.Facts().Length;
  inspect::TableReport threaded;
  inspect::InspectFile(file, length, threaded, {}, 3);
  Check(inspect::JsonReport("t.dbf", threaded) == json, "the report does not depend on the threads");
  const size_t budget = size_t{seed} * 8;
  LimitedFile limited(file, budget);
  inspect::TableReport starved;
  try {
    inspect::InspectFile(limited, length, starved, {}, 1 + seed % 4);
  } catch (const std::bad_alloc&) {
    const int64_t header =
        dbf::kHeaderSize + dbf::DescriptorAreaSize(static_cast<int64_t>(length), inspect::kMostColumns);
    Check(static_cast<int64_t>(budget) < header, "only memory short for the header and the descriptors stops it");
    return;
  }
  Check(starved.Refused == report.Refused, "the verdict does not depend on memory");
  Check(starved.HeaderRead == report.HeaderRead && starved.Columns.size() == report.Columns.size(),
        "the header and the descriptors do not depend on memory");
  Check(starved.Cells == report.Cells || starved.Cells == inspect::CellsSkipped::kOutOfMemory,
        "the cells are checked as without a limit, or said not to be for lack of memory");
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
  Check(report.Columns.size() <= static_cast<size_t>(inspect::kMostColumns), "at most the columns a header spans");
  if (report.HeaderRead) {
    CheckRecordArea(report);
    CheckTextCodePage(report, data);
  }
  CheckAgainstTheClass(report, data, size);

  // The reports are made whatever the bytes: the JSON line names the
  // status; the text is the path, lines marked as a problem, a note or
  // neither, and a blank line, with a problem marked exactly when the
  // status says there is one.
  const std::string json = inspect::JsonReport("t.dbf", report);
  Check(json.find("\"status\":" + std::to_string(inspect::Status(report))) != std::string::npos, "the JSON status");
  CheckUnderPressure(*file, report, json, size > 0 ? data[size - 1] : 0);
  const std::string text = inspect::TextReport("t.dbf", report);
  Check(text.size() >= 2 && text.ends_with("\n\n"), "the text ends with a blank line");
  bool problem = false;
  for (size_t at = text.find('\n') + 1; at + 1 < text.size(); at = text.find('\n', at) + 1) {
    const std::string_view mark(text.data() + at, 2);
    Check(mark == "! " || mark == "  " || mark == "- ", "each finding line is marked");
    problem |= mark == "! ";
  }
  Check(problem == (inspect::Status(report) != 0), "a problem is marked exactly when the status says so");
  return 0;
}
