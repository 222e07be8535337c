/*
 * Writes the machine report of one table as a single JSON object, value by value, to an output
 * that offers calls such as Key, Number and String. PutReport walks the report once and hands each
 * nested object to a helper of its own. These are templates over the output's type, so the same
 * code serves a JsonOut given by the caller and the JsonWriter that builds a line of text. Since
 * the keys go out in the order of the calls, a new field must be put at its place in the alphabet,
 * not beside the fields it belongs with.
 */
#include "diagnosis/ReportJson.h"

#include <cmath>
#include <utility>

#include "diagnosis/CodePageEvidence.h"
#include "diagnosis/Findings.h"
#include "diagnosis/JsonWriter.h"
#include "diagnosis/LanguageDrivers.h"
#include "diagnosis/Names.h"

// Every object's members are given in the order of their names, the order
// the JSON has them in (see JsonWriter.h).

namespace inspect {
namespace {

// The key must have been written already: this gives just its value, so that an unknown figure
// appears as null and not as a missing member. The caller computes value before the call even when
// known is false, so computing it must do no harm then.
template <typename Out>
void OrNull(Out& out, int64_t value, bool known) {
  if (known) {
    out.Number(value);
  } else {
    out.Null();
  }
}

// An empty name means that there is nothing to name, so the functions below that return "" for the
// normal case, such as RecordAreaName, come out as null.
template <typename Out>
void NameOrNull(Out& out, std::string_view name) {
  if (name.empty()) {
    out.Null();
  } else {
    out.String(name);
  }
}

template <typename Out>
void Names(Out& out, const std::vector<std::string_view>& names) {
  out.BeginArray();
  for (const std::string_view name : names) out.String(name);
  out.EndArray();
}

// Each sample pairs the cell's bytes, made printable by CellBytesText, with its record number. No
// samples give an empty array, not null.
template <typename Out>
void Samples(Out& out, const std::vector<CellSample>& samples) {
  out.BeginArray();
  for (const CellSample& sample : samples) {
    out.BeginObject();
    out.Key("bytes");
    out.String(CellBytesText(sample.Bytes));
    out.Key("record");
    out.Number(sample.Record);
    out.EndObject();
  }
  out.EndArray();
}

// The counts cover the whole column, while the first_ arrays hold the samples kept, which may be
// fewer. Overflow and zero_date have a count alone.
template <typename Out>
void CellsJson(Out& out, const CellTally& t) {
  out.BeginObject();
  out.Key("bad");
  out.Number(t.Bad);
  out.Key("checked");
  out.Bool(t.Checked);
  out.Key("exponent");
  out.Number(t.Exponent);
  out.Key("first_bad");
  Samples(out, t.FirstBad);
  out.Key("first_exponent");
  Samples(out, t.FirstExponent);
  out.Key("first_left_aligned");
  Samples(out, t.FirstLeftAligned);
  out.Key("first_nul_padded");
  Samples(out, t.FirstNulPadded);
  out.Key("first_outside_memo");
  Samples(out, t.FirstOutsideMemo);
  out.Key("left_aligned");
  out.Number(t.LeftAligned);
  out.Key("nul_padded");
  out.Number(t.NulPadded);
  out.Key("outside_memo");
  out.Number(t.OutsideMemo);
  out.Key("overflow");
  out.Number(t.Overflow);
  out.Key("zero_date");
  out.Number(t.ZeroDate);
  out.EndObject();
}

// The empty name for kKnown becomes null under "unknown_because".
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

// kNo means that the cells were checked. Its empty name becomes null under "not_checked_because",
// beside "checked": true.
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

std::string_view BlockSizeFromName(BlockSizeFrom from) {
  // Indexed by the enumerator's value, so the names must stand in the order in which BlockSizeFrom
  // declares its values, counted from 0.
  constexpr std::string_view kNames[] = {"header", "format", "default"};
  return kNames[static_cast<size_t>(from)];
}

// Which members appear depends on the state: the sizes and blocks for a file that was found, the
// detail for one that could not be read. Path and state are there in each case.
template <typename Out>
void MemoJson(Out& out, const MemoFile& m) {
  // In the order of MemoState's values, since the state is the index.
  constexpr std::string_view kStates[] = {"missing", "unreadable", "found"};
  out.BeginObject();
  if (m.State == MemoState::kFound) {
    const BlockRange blocks = m.Blocks();
    out.Key("block_size");
    out.Number(m.BlockSize);
    out.Key("block_size_from");
    out.String(BlockSizeFromName(m.SizeFrom));
    out.Key("blocks");
    out.BeginObject();
    out.Key("end");
    // The end is the first block past the range, not the last one inside it.
    out.Number(blocks.End);
    out.Key("first");
    out.Number(blocks.First);
    out.EndObject();
  }
  if (m.State == MemoState::kUnreadable) {
    out.Key("detail");
    out.String(m.Detail);
  }
  // The same test as above, made a second time because "detail" sorts between "blocks" and
  // "length".
  if (m.State == MemoState::kFound) {
    out.Key("length");
    out.Number(m.Length);
    out.Key("next_free");
    out.Number(m.NextFree);
  }
  out.Key("path");
  // A missing file has no path to give, while an unreadable one is still named.
  if (m.State == MemoState::kMissing) {
    out.Null();
  } else {
    out.String(Utf8(m.Path));
  }
  out.Key("state");
  out.String(kStates[static_cast<size_t>(m.State)]);
  out.EndObject();
}

template <typename Out>
void ColumnJson(Out& out, const ColumnReport& c) {
  out.BeginObject();
  out.Key("cells");
  CellsJson(out, c.Cells);
  out.Key("decimals");
  out.Number(c.Decimals);
  out.Key("name");
  // Utf8 comes first because a name in the header is raw bytes, and JSON text has to be Unicode.
  out.String(Utf8(c.Name));
  out.Key("offset");
  out.Number(c.Offset);
  out.Key("type");
  out.String(TypeText(c.Type));
  out.Key("warnings");
  Names(out, ColumnWarningNames(c.Warnings));
  out.Key("width");
  out.Number(c.Width);
  out.EndObject();
}

// One way to read the table's high bytes as text, with the counts that led to its score. Several
// code pages may share a reading, which is why they are an array.
template <typename Out>
void ReadingJson(Out& out, const PageReading& reading) {
  out.BeginObject();
  out.Key("case_breaks");
  out.Number(reading.CaseBreaks);
  out.Key("code_pages");
  out.BeginArray();
  for (const int page : reading.CodePages) out.Number(page);
  out.EndArray();
  out.Key("language");
  NameOrNull(out, reading.Language);
  out.Key("letters");
  out.Number(reading.Letters);
  out.Key("other");
  out.Number(reading.Other);
  out.Key("punctuation");
  out.Number(reading.Punctuation);
  // Two decimals are all the figures carry.
  out.Key("score");
  // Multiplying, rounding and dividing keeps two decimals: 2.346 becomes 234.6, then 235, then
  // 2.35.
  out.Real(std::round(reading.Score * 100) / 100);
  out.Key("script");
  NameOrNull(out, reading.Script);
  out.Key("script_mixes");
  out.Number(reading.ScriptMixes);
  out.Key("weight");
  out.Real(std::round(reading.Weight * 100) / 100);
  out.EndObject();
}

// All readings are listed as candidates, whether or not one of them is suggested. When none is,
// "not_suggested_because" can say why.
template <typename Out>
void TextCodePageJson(Out& out, const CodePageEvidence& evidence) {
  out.BeginObject();
  out.Key("candidates");
  out.BeginArray();
  for (const PageReading& reading : evidence.Readings) ReadingJson(out, reading);
  out.EndArray();
  out.Key("high_bytes");
  out.Number(evidence.HighBytes);
  out.Key("not_suggested_because");
  NameOrNull(out, NoSuggestionName(evidence.Why));
  const PageReading* suggestion = evidence.Suggestion();
  out.Key("suggested");
  if (suggestion != nullptr) {
    // A suggested reading must have at least one code page. The first stands for the others, which
    // the candidates still list.
    out.Number(suggestion->CodePages[0]);
  } else {
    out.Null();
  }
  out.EndObject();
}

template <typename Out>
void VersionJson(Out& out, const TableReport& r) {
  out.BeginObject();
  out.Key("byte");
  out.Number(r.Version);
  out.Key("name");
  out.String(VersionName(r.Version));
  out.EndObject();
}

template <typename Out>
void LanguageDriverJson(Out& out, const TableReport& r) {
  // Null for a byte that no list names. The byte itself is reported all the same, so a reader can
  // tell what the header held.
  const LanguageDriver* driver = FindLanguageDriver(r.LanguageDriver);
  out.BeginObject();
  out.Key("byte");
  out.Number(r.LanguageDriver);
  out.Key("code_page");
  if (driver != nullptr) {
    out.Number(driver->CodePage);
  } else {
    out.Null();
  }
  out.Key("name");
  if (driver != nullptr) {
    out.String(driver->Name);
  } else {
    out.Null();
  }
  out.EndObject();
}

// Sets the count the header declares beside what the file holds. Figures that could not be found
// are null, so that a 0 means a count of none.
template <typename Out>
void RecordsJson(Out& out, const TableReport& r) {
  const bool known = r.RecordsKnown();
  out.BeginObject();
  out.Key("after_end_marker_flag");
  // Record numbers start at 1 and 0 means that no flag was an end marker. With 10 records and the
  // marker as the flag of record 7, 3 records come after it.
  OrNull(out, r.RecordsHeld - r.FirstMarkerFlag, r.FirstMarkerFlag > 0);
  out.Key("deleted");
  OrNull(out, r.Deleted, r.FlagsCounted());
  out.Key("file");
  OrNull(out, r.RecordsHeld, known);
  out.Key("first_end_marker_flag");
  OrNull(out, r.FirstMarkerFlag, r.FirstMarkerFlag > 0);
  out.Key("first_odd_flag");
  // Shown by the count of odd flags, not by whether the flags were counted: when there are none,
  // there is no first one either.
  OrNull(out, r.FirstOddFlag, r.OddFlags > 0);
  out.Key("header");
  out.Number(r.RecordCount);
  out.Key("odd_flags");
  OrNull(out, r.OddFlags, r.FlagsCounted());
  out.Key("stray_bytes");
  OrNull(out, r.StrayBytes, known);
  out.Key("unknown_because");
  NameOrNull(out, RecordAreaName(r.Area));
  out.EndObject();
}

// In these lengths and offsets a negative value stands for unknown or not found, and goes out as
// null. 0 would pass as a known value.
template <typename Out>
void HeaderLengthJson(Out& out, const TableReport& r) {
  out.BeginObject();
  out.Key("descriptors_end");
  out.String(DescriptorsEndName(r.ScanEnd));
  out.Key("expected");
  OrNull(out, r.ExpectedHeaderLength, r.ExpectedHeaderLength >= 0);
  out.Key("header");
  out.Number(r.HeaderLength);
  out.Key("line_feed_at");
  OrNull(out, r.LineFeedAt, r.LineFeedAt >= 0);
  out.Key("terminator_at");
  OrNull(out, r.TerminatorOffset, r.TerminatorOffset >= 0);
  out.EndObject();
}

template <typename Out>
void RecordLengthJson(Out& out, const TableReport& r) {
  out.BeginObject();
  out.Key("expected");
  OrNull(out, r.ExpectedRecordLength, r.ExpectedRecordLength >= 0);
  out.Key("header");
  out.Number(r.RecordLength);
  out.EndObject();
}

// The expected and the found place are independent: a marker may be found where none was expected,
// and either can be null.
template <typename Out>
void EndMarkerJson(Out& out, const TableReport& r) {
  out.BeginObject();
  out.Key("expected_at");
  OrNull(out, r.MarkerExpectedAt, r.MarkerExpectedAt >= 0);
  out.Key("found_at");
  OrNull(out, r.MarkerFoundAt, r.MarkerFoundAt >= 0);
  out.Key("state");
  out.String(EndMarkerName(r.Marker));
  out.EndObject();
}

template <typename Out>
void DescriptorsJson(Out& out, const TableReport& r) {
  out.BeginObject();
  out.Key("from");
  out.Number(r.DescriptorsFrom);
  out.Key("scanned");
  out.Number(r.ScannedColumns);
  out.Key("size");
  out.Number(r.DescriptorSize);
  out.EndObject();
}

// The columns are given by number, because their shared name cannot tell them apart.
template <typename Out>
void RepeatedNamesJson(Out& out, const std::vector<RepeatedName>& repeated) {
  out.BeginArray();
  for (const RepeatedName& name : repeated) {
    out.BeginObject();
    out.Key("columns");
    out.BeginArray();
    for (const int column : name.Columns) out.Number(column);
    out.EndArray();
    out.Key("name");
    out.String(Utf8(name.Name));
    out.EndObject();
  }
  out.EndArray();
}

template <typename Out>
void TableCellsJson(Out& out, const TableReport& r) {
  out.BeginObject();
  out.Key("checked");
  out.Bool(r.Cells == CellsSkipped::kNo);
  out.Key("not_checked_because");
  NameOrNull(out, CellsSkippedName(r.Cells));
  out.EndObject();
}

template <typename Out>
void ReadErrorJson(Out& out, const TableReport& r) {
  // An offset of 0 is a real place for an error, so a negative one means that there was none.
  if (r.ReadErrorAt < 0) {
    out.Null();
    return;
  }
  out.BeginObject();
  out.Key("detail");
  out.String(r.ReadError);
  out.Key("offset");
  out.Number(r.ReadErrorAt);
  out.EndObject();
}

// A table whose header was not read gets the short form: path, opens, refusal, status and
// warnings, with a detail if there is one. The header's fields depend on HeaderRead and not on
// Refused, so a refused table can have them too. The test is repeated because the two groups
// interleave by name.
template <typename Out>
void PutReport(Out& out, std::string_view path, const TableReport& r) {
  // The fields of a header that was read, and the others, in one order by
  // name.
  const bool header = r.HeaderRead;
  out.BeginObject();
  if (header) {
    out.Key("cells");
    TableCellsJson(out, r);
    out.Key("columns");
    out.BeginArray();
    for (const ColumnReport& c : r.Columns) ColumnJson(out, c);
    out.EndArray();
    out.Key("date");
    // A date without a text is null, and the raw bytes below still show what the header held.
    NameOrNull(out, DateText(r));
    out.Key("date_bytes");
    out.BeginArray();
    for (const uint8_t byte : r.Date) out.Number(byte);
    out.EndArray();
    out.Key("descriptors");
    DescriptorsJson(out, r);
  }
  if (!r.Detail.empty()) {
    out.Key("detail");
    out.String(r.Detail);
  }
  if (header) {
    out.Key("end_marker");
    EndMarkerJson(out, r);
    out.Key("header_length");
    HeaderLengthJson(out, r);
    out.Key("language_driver");
    LanguageDriverJson(out, r);
    out.Key("length");
    out.Number(r.FileLength);
    // Where no memo file is wanted the member is left out. Where one is wanted but absent, the
    // member is there with the state "missing".
    if (r.MemoWanted) {
      out.Key("memo");
      MemoJson(out, r.Memo);
    }
    out.Key("notes");
    Names(out, TableNotes(r));
  }
  out.Key("opens");
  out.Bool(r.Refused == Refusal::kNone);
  out.Key("path");
  out.String(path);
  if (!IsUtf8(path)) {
    // "path" shows each byte that is no UTF-8 as U+FFFD, so two names can
    // show alike: its bytes, as cells' bytes are shown, find the file again.
    out.Key("path_bytes");
    out.String(CellBytesText(std::string(path)));
  }
  if (header) {
    out.Key("read_error");
    ReadErrorJson(out, r);
    out.Key("record_length");
    RecordLengthJson(out, r);
    out.Key("records");
    RecordsJson(out, r);
  }
  out.Key("refusal");
  if (r.Refused == Refusal::kNone) {
    out.Null();
  } else {
    out.String(RefusalName(r.Refused));
  }
  if (header) {
    out.Key("repeated_names");
    RepeatedNamesJson(out, r.Repeated);
  }
  out.Key("status");
  out.Number(Status(r));
  if (header) {
    out.Key("text_code_page");
    // null says that the text was not looked at, which differs from an object whose high_bytes is
    // 0.
    if (r.Cells == CellsSkipped::kNo) {
      TextCodePageJson(out, r.TextCodePage);
    } else {
      out.Null();
    }
    out.Key("version");
    VersionJson(out, r);
  }
  out.Key("warnings");
  Names(out, TableWarnings(r));
  out.EndObject();
}

}  // namespace

// Uses the templates with JsonOut itself, so that callers can supply their own output.
void PutJsonReport(JsonOut& out, std::string_view path, const TableReport& report) { PutReport(out, path, report); }

// path must not be a view of line, whose text is moved away before path is read.
void AppendJsonReport(std::string& line, std::string_view path, const TableReport& report) {
  // The writer by its own type: its calls are made directly, most of them
  // inline.
  JsonWriter out(std::move(line));
  PutReport(out, path, report);
  // Take hands back the text that line held before with the object added to it. Until then line
  // must not be read, as its text belongs to the writer.
  line = out.Take();
  line += '\n';
}

std::string JsonReport(std::string_view path, const TableReport& report) {
  std::string line;
  // Most reports fit: a table's fields and about 500 bytes a column.
  line.reserve(1024 + 512 * report.Columns.size());
  // The reserved memory goes along when the string is moved: for 10 columns it is 1024 + 5120 =
  // 6144 bytes.
  AppendJsonReport(line, path, report);
  return line;
}

}  // namespace inspect
