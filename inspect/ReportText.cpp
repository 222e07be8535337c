/*
 * Lays out one table's report as text: the path, then a line for each finding, marked "! " for a
 * problem and indented by two blanks otherwise, then an empty line. TextReport hands the lines to
 * Lines in their fixed order and stops early for a place not searched or a header not read. Paths,
 * details and column names go through Shown first, because Lines adds text as it is.
 */
#include "inspect/ReportText.h"

#include <algorithm>
#include <cstdio>

#include "inspect/Findings.h"
#include "inspect/Names.h"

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

  // Adds the empty line that parts this report from the next. The text is moved out, so this is
  // the last call on the object.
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

// Two digits in each case, so the escape's end is clear: 0x0A becomes \x0A.
void AddEscape(uint8_t byte, std::string& shown) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 0x0F];
}

// The length of the UTF-8 character that starts text, 0 when none does:
// no overlong form, no surrogate, nothing beyond U+10FFFF.
size_t CharacterLength(std::string_view text) {
  // The text must not be empty, since byte(0) is read unchecked; follows checks the bounds, so a
  // character cut off at the end gives 0.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const auto follows = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const uint8_t lead = byte(0);
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!follows(1) || !follows(2)) return 0;
    // E0 followed by less than A0 is overlong, and ED followed by A0 or more is a surrogate: ED A0
    // 80 would be U+D800.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0)) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!follows(1) || !follows(2) || !follows(3)) return 0;
    // F0 followed by less than 90 is overlong; F4 90 80 80 would be U+110000, past the last
    // character.
    if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) return 0;
    return 4;
  }
  return 0;
}

// A name as a line shows it, so that no name can break or rewrite the
// report's lines nor reach the terminal as a control: the backslash as
// \\, and as \xNN each byte of a control character (C0, DEL, and the C1
// characters U+0080..U+009F) and each byte that is not part of UTF-8.
// Every output comes from one name only.
std::string Shown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto lead = static_cast<uint8_t>(text.front());
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F) {
        AddEscape(lead, shown);
      } else {
        // Doubled so that a name holding the four characters \x0A differs from one holding a line
        // feed.
        if (lead == '\\') shown += '\\';
        shown += static_cast<char>(lead);
      }
      text.remove_prefix(1);
      continue;
    }
    const size_t length = CharacterLength(text);
    // U+0080..U+009F are the two bytes C2 80..C2 9F.
    const bool control = length == 2 && lead == 0xC2 && static_cast<uint8_t>(text[1]) < 0xA0;
    // A bad lead is escaped alone and the next byte is tried afresh, so E2 82 41 shows as
    // \xE2\x82A. A control character loses both its bytes: C2 85 shows as \xC2\x85. At least one
    // byte goes each time, which ends the loop.
    if (length == 0 || control) {
      for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) AddEscape(static_cast<uint8_t>(text[i]), shown);
      text.remove_prefix(std::max<size_t>(length, 1));
    } else {
      shown.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return shown;
}

std::string LanguageText(uint8_t driver) {
  // Zero is told apart from a driver that is set but has no known code page.
  if (driver == 0) return Hex(driver) + " (not declared)";
  const int code_page = CodePage(driver);
  return Hex(driver) + (code_page != 0 ? " (code page " + N(code_page) + ")" : " (unknown code page)");
}

std::string ColumnText(size_t number, const ColumnReport& c) {
  // The two blanks here follow the mark Lines puts in front, setting columns deeper than the
  // "columns:" line.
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
  if (r.Refused == Refusal::kNotSearched) {
    out.Add(true, "not searched: " + Shown(r.Detail));
    return out.Done();
  }
  if (r.Refused == Refusal::kNone) {
    out.Add(false, "zentrova: 1");
  } else {
    std::string reason(RefusalText(r.Refused));
    if (!r.Detail.empty()) reason += ": " + Shown(r.Detail);
    out.Add(true, "zentrova: 0 (" + reason + ")");
  }
  // A refused table whose header was read goes on to its figures.
  if (!r.HeaderRead) return out.Done();

  out.Add(false, "version: " + Hex(r.Version) + " (" + std::string(VersionName(r.Version)) + ")");
  const std::string date = DateText(r);
  // An invalid date shows its three numbers as they stand, as in "invalid (124 13 1)".
  out.Add(false,
          "last update: " +
              (date.empty() ? "invalid (" + N(r.Date[0]) + " " + N(r.Date[1]) + " " + N(r.Date[2]) + ")" : date));
  out.Add(false, "language driver: " + LanguageText(r.LanguageDriver));
  // The marks follow the same tests as TableWarnings; a change to one belongs in the other too.
  out.Add(r.CountMismatch(), "records: header " + N(r.RecordCount) + ", file " + N(r.RecordsHeld));
  if (r.StrayBytes > 0) out.Add(true, "stray bytes: " + N(r.StrayBytes) + " after the last whole record");
  // One line carries two warnings, so either of them marks it.
  out.Add(r.HeaderLengthMismatch() || r.NoTerminator(),
          "header length: " + N(r.HeaderLength) + ", expected " + N(r.ExpectedHeaderLength) +
              (r.NoTerminator() ? ", no terminator" : ", terminator at " + N(r.TerminatorOffset)));
  out.Add(r.RecordLengthMismatch(), "record length: " + N(r.RecordLength) + ", expected " + N(r.ExpectedRecordLength));
  std::string marker = "end marker: " + std::string(EndMarkerName(r.Marker));
  // A marker in its place gives one position; a misplaced one gives both the expected and the
  // found.
  marker += r.Marker == EndMarker::kPresent ? " at " + N(r.MarkerFoundAt) : ", expected at " + N(r.MarkerExpectedAt);
  if (r.Marker == EndMarker::kMisplaced) marker += ", found at " + N(r.MarkerFoundAt);
  out.Add(r.Marker != EndMarker::kPresent, marker);
  out.Add(false, "deleted records: " + N(r.Deleted));
  if (r.OddFlags > 0) {
    out.Add(true, "odd flags: " + N(r.OddFlags) + " records, the first is record " + N(r.FirstOddFlag));
  }
  out.Add(false, "columns: " + N(static_cast<int64_t>(r.Columns.size())));
  for (size_t i = 0; i < r.Columns.size(); ++i) {
    // Columns are numbered from 1.
    out.Add(r.Columns[i].Warnings.Any(), ColumnText(i + 1, r.Columns[i]));
  }
  return out.Done();
}

// Lends the escaping of this report to callers outside, so that they show names alike.
std::string ShownText(std::string_view text) { return Shown(text); }

}  // namespace inspect
