/*
 * Writes the report of one table for people: the path, then one line for each finding, marked as a
 * problem, a note or plain fact. TextReport decides the order and the marks, small functions word
 * the single lines, and a Lines object gathers them into one string. Text that comes from outside,
 * such as paths, column names and error details, passes through Shown first, so that it cannot
 * break a line or send a control character to the terminal. The report stops early when the path
 * was not searched or the header was not read.
 */
#include "diagnosis/ReportText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "diagnosis/CodePageText.h"
#include "diagnosis/Findings.h"
#include "diagnosis/LanguageDrivers.h"
#include "diagnosis/Names.h"
#include "platform/Process.h"
#include "table/Format.h"

namespace inspect {
namespace {

// Collects the report. Each mark is two characters wide, so the texts line up whichever mark they
// have. A line must come without a line feed of its own, and text from outside must have gone
// through Shown.
class Lines {
 public:
  explicit Lines(const std::string& path) : text_(path) { text_ += '\n'; }

  void Add(bool problem, const std::string& line) { Put(problem ? "! " : "  ", line); }
  void Note(const std::string& line) { Put("- ", line); }

  // Adds an empty line that sets this report off from the next. It moves the text out, so it has
  // to be the last call.
  std::string Done() { return std::move(text_) + "\n"; }

 private:
  void Put(const char* mark, const std::string& line) {
    text_ += mark;
    text_ += line;
    text_ += '\n';
  }

  std::string text_;
};

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string N(int64_t value) { return std::to_string(value); }

// Two digits each time, from the high and the low four bits: 0x9B becomes \x9B. The fixed width
// keeps a digit that follows in the name from being read as part of the escape.
void AddEscape(uint8_t byte, std::string& shown) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 0x0F];
}

// The length of the UTF-8 character that starts text, 0 when none does:
// no overlong form, no surrogate, nothing beyond U+10FFFF.
size_t CharacterLength(std::string_view text) {
  // text must not be empty, since its first byte is read without a test. The bytes after it are
  // checked by follows, which fails at the end of the text, so a character cut short gives 0.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const auto follows = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const uint8_t lead = byte(0);
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!follows(1) || !follows(2)) return 0;
    // After E0 a second byte below A0 would be overlong, and after ED one from A0 on would give a
    // surrogate, U+D800 to U+DFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0)) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!follows(1) || !follows(2) || !follows(3)) return 0;
    // After F0 a second byte below 90 would be overlong, and after F4 one from 90 on would pass
    // U+10FFFF.
    if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) return 0;
    return 4;
  }
  // ASCII ends here too, as do lone continuation bytes. Shown deals with ASCII before it calls
  // this.
  return 0;
}

// The character of the valid UTF-8 sequence bytes, 2 to 4 bytes long.
uint32_t CodePoint(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
  // Indexed by the sequence's length: the bits of the lead byte that belong to the character. The
  // entries for 0 and 1 are placeholders.
  constexpr uint32_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  uint32_t character = byte(0) & kLeadBits[bytes.size()];
  for (size_t i = 1; i < bytes.size(); ++i) character = (character << 6) | (byte(i) & 0x3F);
  return character;
}

// The characters that show nothing or move others: Unicode's format
// characters (the zero-width ones, the bidirectional controls, U+FEFF,
// the tags), the line and paragraph separators, and the fillers of
// Hangul.
bool Invisible(uint32_t c) {
  struct Range {
    uint32_t First;
    uint32_t Last;
  };
  constexpr Range kInvisible[] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
      {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
      {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  return std::any_of(std::begin(kInvisible), std::end(kInvisible),
                     [c](const Range& r) { return c >= r.First && c <= r.Last; });
}

// A name as a line shows it, so that no name can break or rewrite the
// report's lines nor reach the terminal as a control: the backslash as
// \\, and as \xNN each byte of a control character (C0, DEL, and the C1
// characters U+0080..U+009F) and each byte that is not part of UTF-8.
// Every output comes from one name only. Characters that show nothing
// (see Invisible) are shown as \u{XXXX}, so that names told apart only
// by them never show alike.
std::string Shown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto lead = static_cast<uint8_t>(text.front());
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F) {
        AddEscape(lead, shown);
      } else {
        // Doubling the backslash keeps escapes apart from names that look like them: the four
        // characters \x0A are shown as \\x0A, a real line feed as \x0A.
        if (lead == '\\') shown += '\\';
        shown += static_cast<char>(lead);
      }
      text.remove_prefix(1);
      continue;
    }
    const size_t length = CharacterLength(text);
    // U+0080..U+009F are the two bytes C2 80..C2 9F.
    const bool control = length == 2 && lead == 0xC2 && static_cast<uint8_t>(text[1]) < 0xA0;
    if (length == 0 || control) {
      // A byte that starts no character is escaped alone and the scan goes on right after it, so a
      // valid character that follows still shows as itself. Taking at least 1 also keeps the loop
      // moving. A C1 control has both bytes escaped: C2 85 gives \xC2\x85.
      for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) AddEscape(static_cast<uint8_t>(text[i]), shown);
      text.remove_prefix(std::max<size_t>(length, 1));
    } else {
      const uint32_t character = CodePoint(text.substr(0, length));
      if (Invisible(character)) {
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "\\u{%X}", static_cast<unsigned>(character));
        shown += escaped;
      } else {
        shown.append(text.substr(0, length));
      }
      text.remove_prefix(length);
    }
  }
  return shown;
}

std::string LanguageText(uint8_t driver) {
  // Tested before the lookup, because 0 means that nothing was declared, which is not the same as
  // an unknown driver.
  if (driver == 0) return Hex(driver) + " (not declared)";
  const LanguageDriver* known = FindLanguageDriver(driver);
  if (known == nullptr) return Hex(driver) + " (unknown code page)";
  return Hex(driver) + " (code page " + N(known->CodePage) + ", " + std::string(known->Name) + ")";
}

// number counts from 1. The two blanks in front set a column under the "columns" line, and
// CellsText indents by four to stand under its column.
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

// "what: count: record R "bytes", ..." for the first cells kept.
std::string CellsText(const char* what, int64_t count, const std::vector<CellSample>& samples) {
  std::string line = "    " + std::string(what) + ": " + N(count);
  for (size_t i = 0; i < samples.size(); ++i) {
    line += i == 0 ? ", record " : "; record ";
    line += N(samples[i].Record) + " \"" + CellBytesText(samples[i].Bytes) + "\"";
  }
  // The samples are just the first cells, so the dots tell that the count covers more: 5 cells
  // with 2 samples end in "; ...".
  if (static_cast<int64_t>(samples.size()) < count) line += "; ...";
  return line;
}

// Bad cells and blocks outside the memo file are problems. The other kinds are habits of certain
// writers and are given as notes. A kind with no cells gets no line.
void AddCells(const ColumnReport& c, Lines& out) {
  const CellTally& t = c.Cells;
  if (t.Bad > 0) out.Add(true, CellsText("bad cells", t.Bad, t.FirstBad));
  if (t.OutsideMemo > 0) out.Add(true, CellsText("blocks outside the memo file", t.OutsideMemo, t.FirstOutsideMemo));
  if (t.Overflow > 0)
    out.Note("    cells of '*' (an empty number, or one too wide, as some writers leave it): " + N(t.Overflow));
  if (t.ZeroDate > 0) out.Note("    dates of 00000000 (an empty date, as some writers leave it): " + N(t.ZeroDate));
  if (t.LeftAligned > 0) out.Note(CellsText("numbers followed by blanks", t.LeftAligned, t.FirstLeftAligned));
  if (t.Exponent > 0) {
    out.Note(CellsText("numbers in exponent notation (as GIS programs write them)", t.Exponent, t.FirstExponent));
  }
  if (t.NulPadded > 0) {
    out.Note(
        CellsText("numbers padded with zero bytes (some readers fail on them; zentrova-repair --nul-padding makes "
                  "the zero bytes blanks)",
                  t.NulPadded, t.FirstNulPadded));
  }
}

std::string DateLine(const TableReport& r) {
  // An invalid date is shown as its three raw bytes, since there is no calendar date to print.
  if (r.DateInvalid()) {
    return "last update: invalid (" + N(r.Date[0]) + " " + N(r.Date[1]) + " " + N(r.Date[2]) + ")";
  }
  return "last update: " + DateText(r) + (r.DateInFuture ? ", in the future" : "");
}

// Why the records cannot be counted.
std::string NoRecordArea(const TableReport& r) {
  // Meant for tables whose records are not known. Any area other than kNoRecordLength gets the
  // wording about the header's length.
  return r.Area == RecordArea::kNoRecordLength ? "the record length is " + N(r.RecordLength)
                                               : "the header length " + N(r.HeaderLength) + " ends inside the header";
}

// Why the records cannot be counted, and what follows the terminator.
std::string UnknownRecords(const TableReport& r) {
  std::string why = NoRecordArea(r);
  // Without a terminator there is no place to count from. The 1 taken off below is the terminator
  // itself: at offset 64 in a file of 100 bytes, 35 follow it.
  if (r.TerminatorOffset < 0) return why;
  return why + "; " + CountText(r.FileLength - r.TerminatorOffset - 1, "byte") + " after the terminator";
}

std::string RecordsLine(const TableReport& r) {
  const std::string line = "records: header " + N(r.RecordCount) + ", file ";
  return line + (r.RecordsKnown() ? N(r.RecordsHeld) : "unknown: " + UnknownRecords(r));
}

// Why the expected lengths are not known: where the descriptors end
// without a terminator.
std::string NoTerminatorText(const TableReport& r) {
  // Here the scan gave up on the number of descriptors and not at the file's end, so the
  // arithmetic on the file's length below does not apply.
  if (r.ScanEnd == DescriptorsEnd::kTooMany) {
    return "no terminator after " + N(kMostColumns) + " descriptors, the most a header length spans";
  }
  // Where the descriptor after the last whole one would start. With 3 columns of 32 bytes from 32
  // that is 128, so a file of 140 bytes ends 12 bytes into descriptor 4.
  const int64_t next = r.DescriptorsFrom + int64_t{r.DescriptorSize} * static_cast<int64_t>(r.Columns.size());
  const std::string descriptor = "descriptor " + N(static_cast<int64_t>(r.Columns.size()) + 1);
  std::string text = "no terminator: the file ends at " + N(r.FileLength);
  if (r.FileLength == next) return text + ", where " + descriptor + " or the terminator belongs";
  return text + ", " + CountText(r.FileLength - next, "byte") + " into " + descriptor + " at " + N(next);
}

std::string HeaderLengthLine(const TableReport& r) {
  std::string line = "header length: " + N(r.HeaderLength);
  // Comes before the test for no terminator, because a table may pass both. With a line feed in
  // the terminator's place the expected length is still known.
  if (r.LineFeedTerminator()) return line + ", expected " + N(r.ExpectedHeaderLength);
  if (r.NoTerminator()) return line + ", expected unknown, " + NoTerminatorText(r);
  line += ", expected " + N(r.ExpectedHeaderLength);
  if (r.OtherDescriptors()) line += " or more with field properties";
  // A header that ends with its terminator is one byte longer than the terminator's offset: 129
  // for one at 128. Any other expected length has the 263 bytes counted in, here 392.
  if (r.ExpectedHeaderLength != r.TerminatorOffset + 1) line += " with Visual FoxPro's block of 263";
  return line + ", terminator at " + N(r.TerminatorOffset);
}

std::string RecordLengthLine(const TableReport& r) {
  std::string line = "record length: " + N(r.RecordLength);
  // A line feed in the terminator's place is the exception: the descriptors are then taken as
  // complete, so their widths give an expected length.
  if (r.NoTerminator() && !r.LineFeedTerminator()) return line + ", expected unknown: descriptors may be missing";
  return line + ", expected " + N(r.ExpectedRecordLength);
}

void AddEndMarker(const TableReport& r, Lines& out) {
  std::string where;
  // A negative offset means that the marker's place is not known. The two other texts tell whether
  // the header's count or the records themselves are the reason.
  if (r.MarkerExpectedAt >= 0) {
    where = "expected at " + N(r.MarkerExpectedAt);
  } else if (r.RecordsKnown()) {
    where = "where it belongs is unknown: the header counts " + CountText(r.RecordCount, "record");
  } else {
    where = "where it belongs is unknown: the records cannot be found";
  }
  // A missing marker is a note, because tables without one are common, while a misplaced one is a
  // problem.
  switch (r.Marker) {
    case EndMarker::kPresent:
      out.Add(false, "end marker: present at " + N(r.MarkerFoundAt));
      break;
    case EndMarker::kMissing:
      out.Note("end marker: missing, " + where + " (a table may end without one)");
      break;
    case EndMarker::kMisplaced:
      out.Add(true, "end marker: misplaced, " + where + ", found at " + N(r.MarkerFoundAt));
      break;
  }
}

void AddFlags(const TableReport& r, Lines& out) {
  if (!r.FlagsCounted()) {
    // When the records are known but their flags were not counted, memory is the reason given.
    // Otherwise it is the reason the records are unknown.
    out.Add(false, "deleted records: unknown: " + (r.RecordsKnown() ? std::string("out of memory") : NoRecordArea(r)));
    return;
  }
  // After a read error the count covers just the records before it, and the line says so.
  out.Add(false, "deleted records: " + N(r.Deleted) + (r.ReadErrorAt >= 0 ? " before the read error" : ""));
  if (r.OddFlags > 0) {
    out.Add(true, "odd flags: " + CountText(r.OddFlags, "record") + ", the first is record " + N(r.FirstOddFlag));
  }
  // 0 means that no record has the marker as its flag. For record 7 of 10 the line reports 3
  // records after it.
  if (r.FirstMarkerFlag > 0) {
    out.Add(true, "end marker as the flag of record " + N(r.FirstMarkerFlag) + ", where many readers stop: " +
                      CountText(r.RecordsHeld - r.FirstMarkerFlag, "record") + " after it");
  }
}

// The memo file's name: it lies beside the table.
std::string MemoName(const MemoFile& m) {
  // Only the last part of the path is shown, made UTF-8 and then escaped, as a file name may hold
  // control characters.
  return Shown(Utf8(platform::FileName(std::filesystem::path(m.Path).filename())));
}

std::string_view BlockSizeFromText(BlockSizeFrom from) {
  switch (from) {
    case BlockSizeFrom::kHeader:
      return "(as its header declares)";
    case BlockSizeFrom::kFormat:
      return "(dBASE III's)";
    case BlockSizeFrom::kDefault:
      return "(its header declares none)";
  }
  return "";
}

void AddMemo(const TableReport& r, Lines& out) {
  // A table that needs no memo file gets no line about one, so its absence is not taken for a
  // fault.
  if (!r.MemoWanted) return;
  const MemoFile& m = r.Memo;
  switch (m.State) {
    case MemoState::kMissing:
      out.Add(true, "memo file: missing");
      break;
    case MemoState::kUnreadable:
      out.Add(true, "memo file: unreadable: " + MemoName(m) + ": " + Shown(m.Detail));
      break;
    case MemoState::kFound: {
      // blocks.End is the first block past the range, hence the words "not included" in the line.
      const BlockRange blocks = m.Blocks();
      out.Add(false, "memo file: " + MemoName(m) + ", " + CountText(static_cast<int64_t>(m.Length), "byte") +
                         ", blocks of " + N(m.BlockSize) + " " + std::string(BlockSizeFromText(m.SizeFrom)) +
                         ", blocks " + N(static_cast<int64_t>(blocks.First)) + " to " +
                         N(static_cast<int64_t>(blocks.End)) + " (not included) hold text");
      break;
    }
  }
}

// The columns come from other descriptors than the checker's scan reads.
std::string ScannedText(const TableReport& r) {
  return " (zentrova's scan reads " + CountText(r.ScannedColumns, "descriptor") + " of 32 bytes from 32)";
}

void AddRepeatedNames(const TableReport& r, Lines& out) {
  if (r.Repeated.empty()) return;
  // Counts the names, not the columns: one name shared by columns 2 and 5 counts once, and its own
  // line reads "columns 2, 5".
  out.Add(true, "repeated names: " + N(static_cast<int64_t>(r.Repeated.size())) +
                    " (a reader that keys columns by name keeps one column of each)");
  for (const RepeatedName& name : r.Repeated) {
    std::string line = "  " + Shown(Utf8(name.Name)) + ": columns ";
    for (size_t i = 0; i < name.Columns.size(); ++i) line += (i == 0 ? "" : ", ") + N(name.Columns[i]);
    out.Add(true, line);
  }
}

std::string CellsLine(const TableReport& r) {
  switch (r.Cells) {
    case CellsSkipped::kNo:
      return "cells: checked";
    case CellsSkipped::kNoRecords:
      return "cells: not checked: no records";
    case CellsSkipped::kRecordsUnknown:
      return "cells: not checked: the records cannot be counted";
    case CellsSkipped::kOutOfMemory:
      return "cells: not checked: out of memory";
    case CellsSkipped::kNoTerminator:
      return "cells: not checked: descriptors may be missing";
    case CellsSkipped::kLengthsDiffer:
      // The 1 is the flag byte in front of each record: widths of 10 and 8 make a record of 19
      // bytes.
      return "cells: not checked: the record length is not 1 + the widths";
  }
  return "";
}

void AddTextCodePage(const TableReport& r, Lines& out) {
  // A mismatch with the declared code page comes first and is a problem. Other evidence is at most
  // a note, so the text gets one line or none.
  if (CodePageMismatch(r)) {
    out.Add(true, "text: " + MismatchText(r.TextCodePage, DeclaredCodePage(r)));
  } else if (TextCodePageNoted(r)) {
    out.Note("text: " + EvidenceSummary(r.TextCodePage));
  }
}

}  // namespace

// The path heads the report as Shown makes it. After the lines on whether the table opens come
// those on the header, the records, the memo file and the text, and the columns stand last because
// they can be many.
std::string TextReport(std::string_view path, const TableReport& r) {
  Lines out(Shown(path));
  // A path that could not be searched has no table to judge, so neither a "zentrova" line nor any
  // figures follow.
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
  if (r.Changed) out.Add(true, "the file changed while it was read");
  // Tests the header and not the refusal, so a refused table whose header was read still gets its
  // full report. Nothing below has values to show without a header.
  if (!r.HeaderRead) return out.Done();

  out.Add(false, "length: " + CountText(r.FileLength, "byte"));
  out.Add(false, "version: " + Hex(r.Version) + " (" + std::string(VersionName(r.Version)) + ")");
  if (r.OtherDescriptors()) {
    out.Add(true, "descriptors: " + CountText(r.DescriptorSize, "byte") + " each from " + N(r.DescriptorsFrom) +
                      ", as dBASE 7 writes them; zentrova and readers of dBASE III take 32 bytes each from 32");
  }
  // A date in the future is a note, as a wrong clock is enough to cause it. An invalid one is
  // marked as a problem.
  if (r.DateInFuture) {
    out.Note(DateLine(r));
  } else {
    out.Add(r.DateInvalid(), DateLine(r));
  }
  out.Add(false, "language driver: " + LanguageText(r.LanguageDriver));
  out.Add(r.CountMismatch(), RecordsLine(r));
  if (r.StrayBytes > 0) out.Add(true, "stray bytes: " + N(r.StrayBytes) + " after the last whole record");
  // A line feed in the terminator's place does not mark this line by itself, because it has a
  // problem line of its own just below.
  out.Add(r.HeaderLengthMismatch() || (r.NoTerminator() && !r.LineFeedTerminator()), HeaderLengthLine(r));
  if (r.LineFeedTerminator()) {
    out.Add(true, "terminator: 0x0A at " + N(r.LineFeedAt) +
                      " where 0x0D belongs; the header's lengths and the first " +
                      N(static_cast<int64_t>(r.Columns.size())) + " descriptors agree");
  }
  out.Add(r.RecordLengthMismatch(), RecordLengthLine(r));
  AddEndMarker(r, out);
  AddFlags(r, out);
  if (r.ReadErrorAt >= 0) {
    out.Add(true, "read error at " + N(r.ReadErrorAt) + ": " + Shown(r.ReadError) +
                      "; the records from there on are not read");
  }
  AddMemo(r, out);
  // The cells count as checked even when reading stopped partway, so the line has to say how far
  // the check went.
  const bool cut = r.Cells == CellsSkipped::kNo && r.ReadErrorAt >= 0;
  out.Add(r.Cells == CellsSkipped::kOutOfMemory, CellsLine(r) + (cut ? " before the read error" : ""));
  AddTextCodePage(r, out);
  const auto count = static_cast<int64_t>(r.Columns.size());
  // A difference between the scan and the columns goes before the limit, since the scan's own
  // count then says more.
  const std::string remark = r.ScannedColumns != count  ? ScannedText(r)
                             : count > dbf::kMaxColumns ? " (zentrova reads at most 255)"
                                                        : "";
  out.Add(false, "columns: " + N(count) + remark);
  for (size_t i = 0; i < r.Columns.size(); ++i) {
    // One warning of any kind marks the column's line. The lines about its cells follow at once,
    // each with its own mark.
    out.Add(r.Columns[i].Warnings.Any(), ColumnText(i + 1, r.Columns[i]));
    AddCells(r.Columns[i], out);
  }
  AddRepeatedNames(r, out);
  return out.Done();
}

// Gives other files the same escaping, as Shown itself is local to this one.
std::string ShownText(std::string_view text) { return Shown(text); }

std::string CountText(int64_t count, std::string_view thing) {
  // 1 gives "1 byte", while 0 and 2 give "0 bytes" and "2 bytes". It suits words whose plural just
  // adds an s.
  return N(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

}  // namespace inspect
