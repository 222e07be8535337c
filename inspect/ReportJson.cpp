/*
 * Turns one table's report into a JSON object on a line of its own. JsonReport sets the verdict
 * members for every table and adds the figures and columns only when the header was read, so a
 * reader must expect them to be absent. The json type sorts members by name, so the order of the
 * assignments does not show in the output.
 */
#include "inspect/ReportJson.h"

#include <nlohmann/json.hpp>

#include "inspect/Findings.h"
#include "inspect/Names.h"

namespace inspect {
namespace {

using nlohmann::json;

// A value that is not known stays as a member holding null, so no reader takes a placeholder
// number for a figure.
json OrNull(int64_t value, bool known) { return known ? json(value) : json(nullptr); }

json Names(const std::vector<std::string_view>& names) {
  // Made an array at once: a default json would come out as null, not [], when there are no names.
  json list = json::array();
  for (const std::string_view name : names) list.push_back(std::string(name));
  return list;
}

// Members are set one by one: an initializer list builds each pair as an
// array first, several times the allocations, and a table has up to 255
// columns.
json ColumnJson(const ColumnReport& c) {
  json column = json::object();
  column["name"] = Utf8(c.Name);
  column["type"] = TypeText(c.Type);
  column["width"] = c.Width;
  column["decimals"] = c.Decimals;
  column["offset"] = c.Offset;
  column["warnings"] = Names(ColumnWarningNames(c.Warnings));
  return column;
}

}  // namespace

std::string JsonReport(std::string_view path, const TableReport& r) {
  // A list of pairs that each start with a string becomes an object, not an array.
  json j = {{"path", std::string(path)},
            {"opens", r.Refused == Refusal::kNone},
            {"refusal", r.Refused == Refusal::kNone ? json(nullptr) : json(std::string(RefusalName(r.Refused)))},
            {"status", Status(r)},
            {"warnings", Names(TableWarnings(r))}};
  // Left out when empty, unlike refusal, which is then null.
  if (!r.Detail.empty()) j["detail"] = r.Detail;
  if (r.HeaderRead) {
    const std::string date = DateText(r);
    const int code_page = CodePage(r.LanguageDriver);
    j["length"] = r.FileLength;
    j["version"] = {{"byte", r.Version}, {"name", std::string(VersionName(r.Version))}};
    j["date"] = date.empty() ? json(nullptr) : json(date);
    j["language_driver"] = {{"byte", r.LanguageDriver}, {"code_page", OrNull(code_page, code_page != 0)}};
    j["records"] = {{"header", r.RecordCount},     {"file", r.RecordsHeld},
                    {"stray_bytes", r.StrayBytes}, {"deleted", r.Deleted},
                    {"odd_flags", r.OddFlags},     {"first_odd_flag", OrNull(r.FirstOddFlag, r.OddFlags > 0)}};
    j["header_length"] = {{"header", r.HeaderLength},
                          {"expected", r.ExpectedHeaderLength},
                          {"terminator_at", OrNull(r.TerminatorOffset, r.TerminatorOffset >= 0)}};
    j["record_length"] = {{"header", r.RecordLength}, {"expected", r.ExpectedRecordLength}};
    j["end_marker"] = {{"state", std::string(EndMarkerName(r.Marker))},
                       {"expected_at", r.MarkerExpectedAt},
                       {"found_at", OrNull(r.MarkerFoundAt, r.MarkerFoundAt >= 0)}};
    json columns = json::array();
    for (const ColumnReport& c : r.Columns) columns.push_back(ColumnJson(c));
    j["columns"] = std::move(columns);
  }
  // The -1 keeps the object on one line, and line feeds within strings are escaped. With the
  // replace handler, bytes that are not UTF-8 become U+FFFD; the default handler would throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace inspect
