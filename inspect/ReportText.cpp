#include "ReportText.h"

#include <cstdio>

#include "Findings.h"
#include "Names.h"

namespace inspect {
namespace {

class Lines {
 public:
  explicit Lines(const std::string& path) : text_(path) { text_ += '\n'; }

  void Add(bool problem, const std::string& line) {
    text_ += problem ? "! " : "  ";
    text_ += line;
    text_ += '\n';
  }

  std::string Done() { return std::move(text_) + "\n"; }

 private:
  std::string text_;
};

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string N(int64_t value) { return std::to_string(value); }

// Text as a line shows it: control characters as \xNN, so that a name
// cannot break or rewrite the report's lines.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string LanguageText(uint8_t driver) {
  if (driver == 0) return Hex(driver) + " (not declared)";
  const int code_page = CodePage(driver);
  return Hex(driver) + (code_page != 0 ? " (code page " + N(code_page) + ")" : " (unknown code page)");
}

std::string ColumnText(size_t number, const ColumnReport& c) {
  std::string line = "  " + N(static_cast<int64_t>(number)) + " " + Shown(Utf8(c.Name)) + " " + TypeText(c.Type) +
                     " width " + N(c.Width) + " decimals " + N(c.Decimals) + " offset " + N(c.Offset);
  const auto warnings = ColumnWarningNames(c.Warnings);
  for (size_t i = 0; i < warnings.size(); ++i) {
    line += i == 0 ? ": " : ", ";
    line += warnings[i];
  }
  return line;
}

}  // namespace

std::string TextReport(std::string_view path, const TableReport& r) {
  Lines out(Shown(path));
  if (r.Refused == Refusal::kNone) {
    out.Add(false, "zentrova: 1");
  } else {
    std::string reason(RefusalText(r.Refused));
    if (!r.Detail.empty()) reason += ": " + r.Detail;
    out.Add(true, "zentrova: 0 (" + reason + ")");
  }
  if (!r.HeaderRead) return out.Done();

  out.Add(false, "version: " + Hex(r.Version) + " (" + std::string(VersionName(r.Version)) + ")");
  const std::string date = DateText(r);
  out.Add(false,
          "last update: " +
              (date.empty() ? "invalid (" + N(r.Date[0]) + " " + N(r.Date[1]) + " " + N(r.Date[2]) + ")" : date));
  out.Add(false, "language driver: " + LanguageText(r.LanguageDriver));
  out.Add(r.CountMismatch(), "records: header " + N(r.RecordCount) + ", file " + N(r.RecordsHeld));
  if (r.StrayBytes > 0) out.Add(true, "stray bytes: " + N(r.StrayBytes) + " after the last whole record");
  out.Add(r.HeaderLengthMismatch() || r.NoTerminator(),
          "header length: " + N(r.HeaderLength) + ", expected " + N(r.ExpectedHeaderLength) +
              (r.NoTerminator() ? ", no terminator" : ", terminator at " + N(r.TerminatorOffset)));
  out.Add(r.RecordLengthMismatch(), "record length: " + N(r.RecordLength) + ", expected " + N(r.ExpectedRecordLength));
  std::string marker = "end marker: " + std::string(EndMarkerName(r.Marker));
  marker += r.Marker == EndMarker::kPresent ? " at " + N(r.MarkerFoundAt) : ", expected at " + N(r.MarkerExpectedAt);
  if (r.Marker == EndMarker::kMisplaced) marker += ", found at " + N(r.MarkerFoundAt);
  out.Add(r.Marker != EndMarker::kPresent, marker);
  out.Add(false, "deleted records: " + N(r.Deleted));
  if (r.OddFlags > 0) {
    out.Add(true, "odd flags: " + N(r.OddFlags) + " records, the first is record " + N(r.FirstOddFlag));
  }
  out.Add(false, "columns: " + N(static_cast<int64_t>(r.Columns.size())));
  for (size_t i = 0; i < r.Columns.size(); ++i) {
    out.Add(r.Columns[i].Warnings.Any(), ColumnText(i + 1, r.Columns[i]));
  }
  return out.Done();
}

std::string ShownText(std::string_view text) { return Shown(text); }

}  // namespace inspect
