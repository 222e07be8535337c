#include "diagnosis/ReportJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "diagnosis/CodePageEvidence.h"
#include "diagnosis/Findings.h"
#include "diagnosis/LanguageDrivers.h"
#include "diagnosis/Names.h"

namespace inspect {
namespace {

using nlohmann::json;

json OrNull(int64_t value, bool known) { return known ? json(value) : json(nullptr); }

json Names(const std::vector<std::string_view>& names) {
  json list = json::array();
  for (const std::string_view name : names) list.push_back(std::string(name));
  return list;
}

// Members are set one by one: an initializer list builds each pair as an
// array first, several times the allocations, and a table has up to 255
// columns.
json Samples(const std::vector<CellSample>& samples) {
  json list = json::array();
  for (const CellSample& sample : samples) {
    json one = json::object();
    one["record"] = sample.Record;
    one["bytes"] = CellBytesText(sample.Bytes);
    list.push_back(std::move(one));
  }
  return list;
}

json CellsJson(const CellTally& t) {
  json cells = json::object();
  cells["checked"] = t.Checked;
  cells["bad"] = t.Bad;
  cells["first_bad"] = Samples(t.FirstBad);
  cells["overflow"] = t.Overflow;
  cells["zero_date"] = t.ZeroDate;
  cells["left_aligned"] = t.LeftAligned;
  cells["first_left_aligned"] = Samples(t.FirstLeftAligned);
  cells["exponent"] = t.Exponent;
  cells["first_exponent"] = Samples(t.FirstExponent);
  cells["nul_padded"] = t.NulPadded;
  cells["first_nul_padded"] = Samples(t.FirstNulPadded);
  cells["outside_memo"] = t.OutsideMemo;
  cells["first_outside_memo"] = Samples(t.FirstOutsideMemo);
  return cells;
}

std::string_view RecordAreaName(RecordArea area) {
  switch (area) {
    case RecordArea::kKnown:
      return "";
    case RecordArea::kNoRecordLength:
      return "record-length";
    case RecordArea::kInsideHeader:
      return "header-length";
  }
  return "";
}

std::string_view DescriptorsEndName(DescriptorsEnd end) {
  switch (end) {
    case DescriptorsEnd::kTerminator:
      return "terminator";
    case DescriptorsEnd::kFileEnds:
      return "file-ends";
    case DescriptorsEnd::kTooMany:
      return "too-many";
  }
  return "";
}

std::string_view CellsSkippedName(CellsSkipped skipped) {
  switch (skipped) {
    case CellsSkipped::kNo:
      return "";
    case CellsSkipped::kNoRecords:
      return "no-records";
    case CellsSkipped::kRecordsUnknown:
      return "records-unknown";
    case CellsSkipped::kOutOfMemory:
      return "out-of-memory";
    case CellsSkipped::kNoTerminator:
      return "no-terminator";
    case CellsSkipped::kLengthsDiffer:
      return "record-length";
  }
  return "";
}

json NameOrNull(std::string_view name) { return name.empty() ? json(nullptr) : json(std::string(name)); }

json MemoJson(const MemoFile& m) {
  constexpr std::string_view kStates[] = {"missing", "unreadable", "found"};
  json memo = json::object();
  memo["state"] = std::string(kStates[static_cast<size_t>(m.State)]);
  memo["path"] = m.State == MemoState::kMissing ? json(nullptr) : json(Utf8(m.Path));
  if (m.State == MemoState::kUnreadable) memo["detail"] = m.Detail;
  if (m.State == MemoState::kFound) {
    const BlockRange blocks = m.Blocks();
    memo["length"] = m.Length;
    memo["next_free"] = m.NextFree;
    memo["block_size"] = m.BlockSize;
    memo["blocks"] = {{"first", blocks.First}, {"end", blocks.End}};
  }
  return memo;
}

json ColumnJson(const ColumnReport& c) {
  json column = json::object();
  column["name"] = Utf8(c.Name);
  column["type"] = TypeText(c.Type);
  column["width"] = c.Width;
  column["decimals"] = c.Decimals;
  column["offset"] = c.Offset;
  column["warnings"] = Names(ColumnWarningNames(c.Warnings));
  column["cells"] = CellsJson(c.Cells);
  return column;
}

json ReadingJson(const PageReading& reading) {
  json one = json::object();
  json pages = json::array();
  for (const int page : reading.CodePages) pages.push_back(page);
  one["code_pages"] = std::move(pages);
  // Two decimals are all the figure carries.
  one["score"] = std::round(reading.Score * 100) / 100;
  one["weight"] = std::round(reading.Weight * 100) / 100;
  one["language"] = NameOrNull(reading.Language);
  one["script"] = NameOrNull(reading.Script);
  one["letters"] = reading.Letters;
  one["punctuation"] = reading.Punctuation;
  one["other"] = reading.Other;
  one["script_mixes"] = reading.ScriptMixes;
  one["case_breaks"] = reading.CaseBreaks;
  return one;
}

json TextCodePageJson(const CodePageEvidence& evidence) {
  json text = json::object();
  text["high_bytes"] = evidence.HighBytes;
  const PageReading* suggestion = evidence.Suggestion();
  text["suggested"] = suggestion != nullptr ? json(suggestion->CodePages[0]) : json(nullptr);
  text["not_suggested_because"] = NameOrNull(NoSuggestionName(evidence.Why));
  json readings = json::array();
  for (const PageReading& reading : evidence.Readings) readings.push_back(ReadingJson(reading));
  text["candidates"] = std::move(readings);
  return text;
}

}  // namespace

std::string JsonReport(std::string_view path, const TableReport& r) {
  json j = {{"path", std::string(path)},
            {"opens", r.Refused == Refusal::kNone},
            {"refusal", r.Refused == Refusal::kNone ? json(nullptr) : json(std::string(RefusalName(r.Refused)))},
            {"status", Status(r)},
            {"warnings", Names(TableWarnings(r))}};
  if (!r.Detail.empty()) j["detail"] = r.Detail;
  if (r.HeaderRead) {
    const std::string date = DateText(r);
    const LanguageDriver* driver = FindLanguageDriver(r.LanguageDriver);
    j["notes"] = Names(TableNotes(r));
    j["length"] = r.FileLength;
    j["version"] = {{"byte", r.Version}, {"name", std::string(VersionName(r.Version))}};
    j["date"] = date.empty() ? json(nullptr) : json(date);
    j["date_bytes"] = {r.Date[0], r.Date[1], r.Date[2]};
    j["language_driver"] = {{"byte", r.LanguageDriver},
                            {"code_page", driver != nullptr ? json(driver->CodePage) : json(nullptr)},
                            {"name", driver != nullptr ? json(std::string(driver->Name)) : json(nullptr)}};
    const bool known = r.RecordsKnown();
    json records = {{"header", r.RecordCount},
                    {"file", OrNull(r.RecordsHeld, known)},
                    {"stray_bytes", OrNull(r.StrayBytes, known)},
                    {"unknown_because", NameOrNull(RecordAreaName(r.Area))},
                    {"deleted", OrNull(r.Deleted, r.FlagsCounted())},
                    {"odd_flags", OrNull(r.OddFlags, r.FlagsCounted())},
                    {"first_odd_flag", OrNull(r.FirstOddFlag, r.OddFlags > 0)},
                    {"first_end_marker_flag", OrNull(r.FirstMarkerFlag, r.FirstMarkerFlag > 0)},
                    {"after_end_marker_flag", OrNull(r.RecordsHeld - r.FirstMarkerFlag, r.FirstMarkerFlag > 0)}};
    j["records"] = std::move(records);
    j["header_length"] = {{"header", r.HeaderLength},
                          {"expected", OrNull(r.ExpectedHeaderLength, r.ExpectedHeaderLength >= 0)},
                          {"terminator_at", OrNull(r.TerminatorOffset, r.TerminatorOffset >= 0)},
                          {"line_feed_at", OrNull(r.LineFeedAt, r.LineFeedAt >= 0)},
                          {"descriptors_end", std::string(DescriptorsEndName(r.ScanEnd))}};
    j["record_length"] = {{"header", r.RecordLength},
                          {"expected", OrNull(r.ExpectedRecordLength, r.ExpectedRecordLength >= 0)}};
    j["end_marker"] = {{"state", std::string(EndMarkerName(r.Marker))},
                       {"expected_at", OrNull(r.MarkerExpectedAt, r.MarkerExpectedAt >= 0)},
                       {"found_at", OrNull(r.MarkerFoundAt, r.MarkerFoundAt >= 0)}};
    j["cells"] = {{"checked", r.Cells == CellsSkipped::kNo},
                  {"not_checked_because", NameOrNull(CellsSkippedName(r.Cells))}};
    j["text_code_page"] = r.Cells == CellsSkipped::kNo ? TextCodePageJson(r.TextCodePage) : json(nullptr);
    if (r.MemoWanted) j["memo"] = MemoJson(r.Memo);
    j["descriptors"] = {{"from", r.DescriptorsFrom}, {"size", r.DescriptorSize}, {"scanned", r.ScannedColumns}};
    json columns = json::array();
    for (const ColumnReport& c : r.Columns) columns.push_back(ColumnJson(c));
    j["columns"] = std::move(columns);
    json repeated = json::array();
    for (const RepeatedName& name : r.Repeated) {
      json one = json::object();
      one["name"] = Utf8(name.Name);
      one["columns"] = name.Columns;
      repeated.push_back(std::move(one));
    }
    j["repeated_names"] = std::move(repeated);
  }
  return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace inspect
