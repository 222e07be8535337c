/*
 * Turns a TableReport that InspectTable has filled in into what the reports print: names of
 * warnings and notes, an exit status, and texts for dates, types, cell bytes and wide strings. The
 * functions keep no state and work out each answer anew from the report. The predicates on columns
 * and code pages feed TableWarnings and TableNotes. Status depends on whether TableWarnings comes
 * back empty, so a name added there changes the exit status, while one added to the notes does
 * not.
 */
#include "diagnosis/Findings.h"

#include <algorithm>
#include <cstdio>

#include "diagnosis/Names.h"

namespace inspect {

namespace {

// Stops at the first column that passes the test; a report without columns gives false.
template <typename Test>
bool AnyColumn(const TableReport& report, Test test) {
  return std::any_of(report.Columns.begin(), report.Columns.end(), test);
}

}  // namespace

bool AnyBadCells(const TableReport& report) {
  return AnyColumn(report, [](const ColumnReport& c) { return c.Cells.Bad > 0; });
}

bool AnyOutsideMemo(const TableReport& report) {
  return AnyColumn(report, [](const ColumnReport& c) { return c.Cells.OutsideMemo > 0; });
}

bool AnyOverflow(const TableReport& report) {
  return AnyColumn(report, [](const ColumnReport& c) { return c.Cells.Overflow > 0; });
}

bool AnyLeftAligned(const TableReport& report) {
  return AnyColumn(report, [](const ColumnReport& c) { return c.Cells.LeftAligned > 0; });
}

bool AnyZeroDate(const TableReport& report) {
  return AnyColumn(report, [](const ColumnReport& c) { return c.Cells.ZeroDate > 0; });
}

int DeclaredCodePage(const TableReport& report) { return CodePage(report.LanguageDriver); }

// ReadParts weighs TextCodePage only when the cells were checked, so this and CodePageMismatch
// both require CellsSkipped::kNo first. The two cannot hold together: this one needs a declared
// page of 0, the other any page but 0.
bool TextCodePageNoted(const TableReport& report) {
  return report.Cells == CellsSkipped::kNo && report.TextCodePage.HighBytes > 0 && DeclaredCodePage(report) == 0;
}

bool CodePageMismatch(const TableReport& report) {
  const int declared = DeclaredCodePage(report);
  return report.Cells == CellsSkipped::kNo && declared != 0 && DeclaredPageMismatch(report.TextCodePage, declared);
}

bool AnyExponent(const TableReport& report) {
  return AnyColumn(report, [](const ColumnReport& c) { return c.Cells.Exponent > 0; });
}

bool AnyNulPadded(const TableReport& report) {
  return AnyColumn(report, [](const ColumnReport& c) { return c.Cells.NulPadded > 0; });
}

// The views point at string literals, so they stay valid after the report is gone.
std::vector<std::string_view> TableWarnings(const TableReport& report) {
  std::vector<std::string_view> names;
  // Must come before the return below: for a file that changed, InspectTable resets the report and
  // keeps only Refused, Detail and Changed, so the header no longer counts as read.
  if (report.Changed) names.push_back("changed");
  if (!report.HeaderRead) return names;
  if (report.DateInvalid()) names.push_back("date-invalid");
  if (report.CountMismatch()) names.push_back("record-count");
  if (report.StrayBytes > 0) names.push_back("stray-bytes");
  if (report.OtherDescriptors()) names.push_back("descriptor-size");
  if (report.HeaderLengthMismatch()) names.push_back("header-length");
  // A line feed in the terminator's place gets its own, more exact name on the next line instead
  // of this one.
  if (report.NoTerminator() && !report.LineFeedTerminator()) names.push_back("no-terminator");
  if (report.LineFeedTerminator()) names.push_back("line-feed-terminator");
  if (report.RecordLengthMismatch()) names.push_back("record-length");
  if (report.Marker == EndMarker::kMisplaced) names.push_back("end-marker-misplaced");
  if (report.FlagsCounted() && report.OddFlags > 0) names.push_back("odd-flags");
  if (report.Cells == CellsSkipped::kOutOfMemory) names.push_back("out-of-memory");
  if (report.ReadErrorAt >= 0) names.push_back("read-error");
  // FindMemoFile looks for a memo file only when MemoWanted is set; without that, Memo.State says
  // nothing about the disk.
  if (report.MemoWanted && report.Memo.State == MemoState::kMissing) names.push_back("memo-missing");
  if (report.MemoWanted && report.Memo.State == MemoState::kUnreadable) names.push_back("memo-unreadable");
  if (AnyColumn(report, [](const ColumnReport& c) { return c.Warnings.Any(); })) names.push_back("column");
  if (AnyBadCells(report)) names.push_back("cells");
  if (AnyOutsideMemo(report)) names.push_back("memo-blocks");
  if (CodePageMismatch(report)) names.push_back("code-page-mismatch");
  return names;
}

std::vector<std::string_view> TableNotes(const TableReport& report) {
  std::vector<std::string_view> names;
  if (!report.HeaderRead) return names;
  if (report.DateInFuture) names.push_back("date-future");
  // A missing end marker is only a note, while a misplaced one is a warning and raises the status.
  if (report.Marker == EndMarker::kMissing) names.push_back("end-marker-missing");
  if (AnyOverflow(report)) names.push_back("cells-overflow");
  if (AnyLeftAligned(report)) names.push_back("cells-left-aligned");
  if (AnyZeroDate(report)) names.push_back("cells-zero-date");
  if (AnyExponent(report)) names.push_back("cells-exponent");
  if (AnyNulPadded(report)) names.push_back("cells-nul-padded");
  if (TextCodePageNoted(report)) names.push_back("text-code-page");
  return names;
}

std::string CellBytesText(const std::string& bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative, and the shift below would index
    // before kDigits.
    const auto byte = static_cast<uint8_t>(c);
    // Escaping the backslash too keeps the result unambiguous: the bytes 0x41 0x5C 0x0A become
    // A\x5C\x0A, so a backslash in the output starts an escape.
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      shown += c;
    } else {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0x0F];
    }
  }
  return shown;
}

std::vector<std::string_view> ColumnWarningNames(const ColumnWarnings& warnings) {
  std::vector<std::string_view> names;
  if (warnings.UnknownType) names.push_back("unknown-type");
  if (warnings.ZeroWidth) names.push_back("zero-width");
  if (warnings.BytesAfterName) names.push_back("bytes-after-name");
  if (warnings.DuplicateName) names.push_back("duplicate-name");
  return names;
}

// A refusal outranks the warnings: a read-only table is still inspected in full, yet gives 2.
int Status(const TableReport& report) {
  if (report.Refused != Refusal::kNone || report.Changed) return 2;
  return TableWarnings(report).empty() ? 0 : 1;
}

std::string DateText(const TableReport& report) {
  // DateInvalid is false while HeaderRead is false, so an empty text marks only a date that was
  // read and is not real.
  if (report.DateInvalid()) return "";
  // A real date: its year has four digits (1900 to 2155), its month and
  // day two.
  std::string text = "0000-00-00";
  // Writes the digits from right to left, the last one just before end, and leaves the template's
  // zeros as padding. Date bytes 124, 3, 9 give 2024, 3 and 9, hence 2024-03-09.
  const auto put = [&text](size_t end, int value) {
    for (size_t at = end; value > 0; value /= 10) text[--at] = static_cast<char>('0' + value % 10);
  };
  put(4, 1900 + report.Date[0]);
  put(7, report.Date[1]);
  put(10, report.Date[2]);
  return text;
}

std::string TypeText(uint8_t type) {
  // A space counts as unprintable here and becomes 0x20, since a bare blank could not be seen.
  if (type > 0x20 && type < 0x7F) return std::string(1, static_cast<char>(type));
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", type);
  return text;
}

std::string Utf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<uint32_t>(text[i]);  // NOLINT(bugprone-signed-char-misuse)
    // A pair of UTF-16 surrogates is one character; a surrogate alone is
    // encoded as if it were a character, which no UTF-8 reader accepts.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      const auto low = static_cast<uint32_t>(text[i + 1]);  // NOLINT(bugprone-signed-char-misuse)
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        // The low half is then skipped, or it would be encoded a second time.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // The value decides the length, from one byte to four; 0x20AC takes three, 0xE2 0x82 0xAC.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // The mask keeps the lead byte's marker bits intact even if a 32-bit wchar_t holds a value
      // too large for four bytes.
      out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace inspect
