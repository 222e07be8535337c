/*
 * Derives what the reports say from a finished TableReport, reading it and keeping no state.
 * TableWarnings decides which findings count as warnings, and Status builds on it, so a name added
 * there also turns the exit status from 0 to 1. The column names behind its single "column" come
 * from ColumnWarningNames.
 */
#include "Findings.h"

#include <algorithm>
#include <cstdio>

namespace inspect {

std::vector<std::string_view> TableWarnings(const TableReport& report) {
  std::vector<std::string_view> names;
  // Without a header the figures below mean nothing, so the list is empty. Status therefore looks
  // at Refused first and does not depend on this list for such a table.
  if (!report.HeaderRead) return names;
  if (report.CountMismatch()) names.push_back("record-count");
  if (report.StrayBytes > 0) names.push_back("stray-bytes");
  if (report.HeaderLengthMismatch()) names.push_back("header-length");
  if (report.NoTerminator()) names.push_back("no-terminator");
  if (report.RecordLengthMismatch()) names.push_back("record-length");
  if (report.Marker == EndMarker::kMissing) names.push_back("end-marker-missing");
  if (report.Marker == EndMarker::kMisplaced) names.push_back("end-marker-misplaced");
  if (report.OddFlags > 0) names.push_back("odd-flags");
  if (std::any_of(report.Columns.begin(), report.Columns.end(),
                  [](const ColumnReport& c) { return c.Warnings.Any(); })) {
    names.push_back("column");
  }
  return names;
}

std::vector<std::string_view> ColumnWarningNames(const ColumnWarnings& warnings) {
  std::vector<std::string_view> names;
  if (warnings.UnknownType) names.push_back("unknown-type");
  if (warnings.ZeroWidth) names.push_back("zero-width");
  if (warnings.BytesAfterName) names.push_back("bytes-after-name");
  if (warnings.DuplicateName) names.push_back("duplicate-name");
  return names;
}

int Status(const TableReport& report) {
  // A refusal outranks warnings: a refused table whose header was read may have both.
  if (report.Refused != Refusal::kNone) return 2;
  return TableWarnings(report).empty() ? 0 : 1;
}

std::string DateText(const TableReport& report) {
  const int month = report.Date[1];
  const int day = report.Date[2];
  if (month < 1 || month > 12 || day < 1 || day > 31) return "";
  // The first number counts from 1900: 124, 2, 29 gives 2024-02-29.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1900 + report.Date[0], month, day);
  return text;
}

std::string TypeText(uint8_t type) {
  // A space falls outside the range and shows as 0x20, since a bare blank could not be seen.
  if (type > 0x20 && type < 0x7F) return std::string(1, static_cast<char>(type));
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", type);
  return text;
}

std::string Utf8(const std::wstring& text) {
  std::string out;
  for (const wchar_t w : text) {
    // The check takes wchar_t for a signed char; a negative one becomes a
    // value past the basic plane, encoded in three bytes like the rest.
    auto c = static_cast<uint32_t>(w);  // NOLINT(bugprone-signed-char-misuse)
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 gives C3 A9: the upper bits (3) go into the lead byte, the low six (0x29) into the
      // second.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Every code page character lies in the basic plane.
      out += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace inspect
