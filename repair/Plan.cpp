#include "repair/Plan.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "diagnosis/Cells.h"
#include "diagnosis/LanguageDrivers.h"
#include "diagnosis/Memo.h"
#include "diagnosis/Names.h"
#include "diagnosis/Parts.h"
#include "repair/Layout.h"
#include "repair/Records.h"
#include "table/Format.h"

namespace repair {
namespace {

constexpr int kTypeOffset = 11;   // of a column's type within its descriptor
constexpr int kWidthOffset = 16;  // of its width
constexpr int kHeaderLengthOffset = 8;
constexpr int kRecordLengthOffset = 10;
constexpr int kLanguageDriverOffset = 29;

// The most header bytes a table with kMaxColumns columns and its terminator
// holds.
constexpr int64_t kLargestHeader = dbf::kHeaderSize + int64_t{dbf::kDescriptorSize} * dbf::kMaxColumns + 1;

int64_t DescriptorAt(int column) { return dbf::kHeaderSize + int64_t{dbf::kDescriptorSize} * column; }

std::string N(int64_t value) { return std::to_string(value); }

std::string Fixed32(int32_t value) {
  std::string bytes(4, '\0');
  dbf::EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

std::string Fixed16(int16_t value) {
  std::string bytes(2, '\0');
  dbf::EncodeFixed16(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

// Replaces the bytes of header at offset by replacement and notes the mend,
// when they differ.
void Change(Plan& plan, std::string& header, uint64_t offset, const std::string& replacement, std::string what,
            std::string text) {
  const std::string old = header.substr(static_cast<size_t>(offset), replacement.size());
  if (old == replacement) return;
  header.replace(static_cast<size_t>(offset), replacement.size(), replacement);
  plan.Mends.push_back({std::move(what), offset, old, replacement, std::move(text)});
}

std::string LayoutText(const Layout& layout) {
  return N(layout.Columns) + " columns, records of " + N(layout.RecordLength) + " bytes from " + N(layout.RecordStart);
}

void RefuseLayout(Plan& plan, const LayoutChoice& choice) {
  std::string reason = choice.Reason;
  for (size_t i = 0; i < choice.Fits.size(); ++i) reason += (i == 0 ? ": " : "; ") + LayoutText(choice.Fits[i]);
  plan.Refusals.push_back({"layout", reason});
}

std::vector<inspect::CellColumn> CellColumns(const std::string& header, uint8_t version, int columns) {
  std::vector<inspect::CellColumn> cells;
  int64_t offset = 1;
  for (int c = 0; c < columns; ++c) {
    const auto at = static_cast<size_t>(DescriptorAt(c));
    const int width = static_cast<uint8_t>(header[at + kWidthOffset]);
    cells.push_back({inspect::CheckedCellType(version, static_cast<uint8_t>(header[at + kTypeOffset])), width, offset});
    offset += width;
  }
  return cells;
}

// The cells of the count live records from record first (from 0), by the
// inspection's rules, the block numbers of M cells against memo_blocks
// when given; with odd_live, records whose flag is neither ' ' nor '*'
// count as live.
std::vector<inspect::CellTally> CheckRecordCells(platform::File& file, const std::vector<inspect::CellColumn>& columns,
                                                 const Layout& layout, int code_page,
                                                 const inspect::BlockRange* memo_blocks, bool odd_live, int64_t first,
                                                 int64_t count) {
  inspect::CellChecker checker(columns, layout.RecordLength, code_page, memo_blocks);
  std::vector<uint8_t> live;
  ForEachRecords(file, layout.RecordStart + first * layout.RecordLength, layout.RecordLength, count,
                 [&](const uint8_t* records, int64_t n, int64_t from) {
                   if (odd_live) {
                     live.assign(records, records + n * layout.RecordLength);
                     for (int64_t r = 0; r < n; ++r) {
                       uint8_t& flag = live[static_cast<size_t>(r * layout.RecordLength)];
                       if (flag != dbf::kDeletedFlag) flag = dbf::kLiveFlag;
                     }
                     records = live.data();
                   }
                   checker.Check(records, n, first + from + 1);
                 });
  return std::move(checker).TakeTallies();
}

// True when the inspection checked the very cells the plan would: the same
// columns and records, read by the same code page, odd flags not taken as
// live.
bool InspectedTheseCells(const inspect::TableReport& report, const Layout& layout, int64_t held, uint8_t driver,
                         bool odd_live) {
  return !odd_live && report.Cells == inspect::CellsSkipped::kNo && driver == report.LanguageDriver &&
         layout.Columns == static_cast<int>(report.Columns.size()) && layout.RecordStart == report.HeaderLength &&
         layout.RecordLength == report.RecordLength && held == report.RecordsHeld;
}

// The tallies of the held records' cells, one per column of the layout,
// against the code page the mended table declares and the memo file the
// inspection found. Where the inspection checked these very cells they
// are its own; else the records are read again, on up to threads threads
// for a big table.
std::vector<inspect::CellTally> CellTallies(platform::File& file, const std::string& header,
                                            const inspect::TableReport& report, const Layout& layout, int64_t held,
                                            uint8_t driver, bool odd_live, unsigned threads) {
  std::vector<inspect::CellTally> tallies;
  if (InspectedTheseCells(report, layout, held, driver, odd_live)) {
    for (const inspect::ColumnReport& column : report.Columns) tallies.push_back(column.Cells);
    return tallies;
  }
  const std::vector<inspect::CellColumn> columns = CellColumns(header, report.Version, layout.Columns);
  const int code_page = inspect::CodePage(driver);
  const bool blocks = report.MemoWanted && report.Memo.State == inspect::MemoState::kFound;
  const inspect::BlockRange range = report.Memo.Blocks();
  const size_t parts = inspect::PartsFor(held, layout.RecordLength, threads);
  std::vector<std::vector<inspect::CellTally>> results(parts);
  inspect::RunParts(parts, [&](size_t p) {
    const int64_t first = inspect::FirstOf(p, parts, held);
    results[p] = CheckRecordCells(file, columns, layout, code_page, blocks ? &range : nullptr, odd_live, first,
                                  inspect::FirstOf(p + 1, parts, held) - first);
  });
  tallies = std::move(results[0]);
  for (size_t p = 1; p < parts; ++p) {
    for (size_t c = 0; c < tallies.size(); ++c) inspect::Append(tallies[c], results[p][c]);
  }
  return tallies;
}

// Refuses the table when a held record has a bad cell.
void RefuseBadCells(const std::vector<inspect::CellTally>& tallies, Plan& plan) {
  int64_t count = 0;
  int64_t first_record = std::numeric_limits<int64_t>::max();
  size_t first_column = 0;
  for (size_t c = 0; c < tallies.size(); ++c) {
    if (tallies[c].Bad == 0) continue;
    count += tallies[c].Bad;
    if (tallies[c].FirstBad[0].Record < first_record) {
      first_record = tallies[c].FirstBad[0].Record;
      first_column = c;
    }
  }
  if (count > 0) {
    plan.Refusals.push_back({"cells", N(count) + " cells that do not fit their column's type, the first in column " +
                                          N(static_cast<int64_t>(first_column) + 1) + ", record " + N(first_record)});
  }
}

// Refuses a table whose memo columns (among the first columns of the
// table) have no memo file to read, as the inspection found it.
void CheckMemo(const inspect::TableReport& report, int columns, Plan& plan) {
  const auto end = report.Columns.begin() + std::min<std::ptrdiff_t>(columns, std::ssize(report.Columns));
  if (!report.MemoWanted ||
      std::none_of(report.Columns.begin(), end, [](const inspect::ColumnReport& c) { return c.Type == 'M'; })) {
    return;
  }
  if (report.Memo.State == inspect::MemoState::kMissing) {
    plan.Refusals.push_back({"memo-missing", "the table has memo columns, and no memo file is beside it"});
  } else if (report.Memo.State == inspect::MemoState::kUnreadable) {
    plan.Refusals.push_back({"memo-unreadable", "the memo file cannot be read: " + report.Memo.Detail});
  }
}

// The offsets of the flags that are neither ' ' nor '*'.
std::vector<int64_t> OddFlagOffsets(platform::File& file, const Layout& layout, int64_t held) {
  std::vector<int64_t> offsets;
  ForEachRecords(file, layout.RecordStart, layout.RecordLength, held,
                 [&](const uint8_t* records, int64_t count, int64_t first) {
                   for (int64_t r = 0; r < count; ++r) {
                     const uint8_t flag = records[r * layout.RecordLength];
                     if (flag != dbf::kLiveFlag && flag != dbf::kDeletedFlag) {
                       offsets.push_back(layout.RecordStart + (first + r) * layout.RecordLength);
                     }
                   }
                 });
  return offsets;
}

// The pieces of the records: copies of the original, each odd flag given
// flag in its place.
void AddRecords(MendedTable& table, const Layout& layout, int64_t held, const std::vector<int64_t>& odd, char flag) {
  int64_t from = layout.RecordStart;
  const int64_t end = layout.RecordStart + held * layout.RecordLength;
  for (const int64_t at : odd) {
    if (at > from) table.Pieces.push_back(Piece::Copy(static_cast<uint64_t>(from), static_cast<uint64_t>(at - from)));
    table.Pieces.push_back(Piece::Literal(std::string(1, flag)));
    from = at + 1;
  }
  if (end > from) table.Pieces.push_back(Piece::Copy(static_cast<uint64_t>(from), static_cast<uint64_t>(end - from)));
}

// The problems of the inspection that no mend takes away, for the first
// columns of the table (the descriptors before the terminator, or where the
// terminator is put in, those before it).
void NoteLeft(const inspect::TableReport& report, int columns, const std::vector<inspect::CellTally>& tallies,
              Plan& plan) {
  if (report.Refused == inspect::Refusal::kReadOnly) {
    plan.Left.push_back({"read-only", "the file cannot be opened for writing, and the checker needs to"});
  }
  if (report.DateInvalid()) {
    plan.Left.push_back({"date-invalid", "the last update is no real date; a check writes today's"});
  }
  for (size_t c = 0; c < std::min(report.Columns.size(), static_cast<size_t>(columns)); ++c) {
    const inspect::ColumnWarnings& w = report.Columns[c].Warnings;
    const std::string column = "column " + N(static_cast<int64_t>(c) + 1);
    if (w.UnknownType) plan.Left.push_back({"unknown-type", column + ": a type the format does not know"});
    if (w.ZeroWidth) plan.Left.push_back({"zero-width", column + ": a width of 0"});
    if (w.DuplicateName) plan.Left.push_back({"duplicate-name", column + ": the name of an earlier column"});
    if (c < tallies.size() && tallies[c].OutsideMemo > 0) {
      plan.Left.push_back(
          {"memo-blocks", column + ": " + N(tallies[c].OutsideMemo) + " cells whose block lies outside the memo file"});
    }
  }
}

// More columns than the checker takes, whatever the inspection found first
// (a file that cannot be opened for writing is refused as such before).
bool TooManyColumns(const inspect::TableReport& report) {
  return report.Refused == inspect::Refusal::kTooManyColumns || report.Columns.size() > dbf::kMaxColumns;
}

}  // namespace

uint8_t DriverOf(int code_page) {
  uint8_t lowest = 0;
  for (const inspect::LanguageDriver& driver : inspect::LanguageDrivers()) {
    if (driver.CodePage != code_page) continue;
    if (driver.FoxPro) return driver.Byte;
    if (lowest == 0) lowest = driver.Byte;
  }
  return lowest;
}

Plan MakePlan(platform::File& file, const inspect::TableReport& report, const PlanOptions& options) {
  Plan plan;
  const auto length = static_cast<int64_t>(file.Length());
  if (!report.HeaderRead) {
    plan.Refusals.push_back({"short", "shorter than 32 bytes: there is no header to mend"});
    return plan;
  }
  std::string header = ReadBytes(file, 0, static_cast<uint64_t>(std::min(length, kLargestHeader)));
  const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
  if (length != report.FileLength || header.size() < dbf::kHeaderSize ||
      dbf::DecodeFixed32(bytes + dbf::kRecordCountOffset) != report.RecordCount ||
      dbf::DecodeFixed16(bytes + kHeaderLengthOffset) != report.HeaderLength ||
      dbf::DecodeFixed16(bytes + kRecordLengthOffset) != report.RecordLength) {
    throw std::runtime_error("the table changed while it was read");
  }
  plan.Table.OriginalLength = static_cast<uint64_t>(length);
  // The writer compares all the bytes the mends are made from.
  plan.Table.OriginalHeader = header;

  // Without a terminator the scan may have read records as descriptors:
  // a header length within the checker's limit then still gives a reading.
  if (TooManyColumns(report) && (!report.NoTerminator() || report.HeaderLength > kLargestHeader)) {
    plan.Refusals.push_back({"too-many-columns", "more than 255 columns, the most the checker takes"});
    return plan;
  }
  const LayoutChoice choice = ChooseLayout(file, header, report);
  if (!choice.Found) {
    RefuseLayout(plan, choice);
    return plan;
  }
  const Layout& layout = choice.Chosen;
  const int64_t held = (length - layout.RecordStart) / layout.RecordLength;
  if (layout.RecordLength > std::numeric_limits<int16_t>::max()) {
    plan.Refusals.push_back({"record-length", "records longer than the header can say"});
    return plan;
  }
  if (held > std::numeric_limits<int32_t>::max()) {
    plan.Refusals.push_back({"record-count", "more whole records than the header can count"});
    return plan;
  }

  std::vector<int64_t> odd;
  if (report.OddFlags > 0) {
    odd = OddFlagOffsets(file, layout, held);
    if (!odd.empty() && options.Odd == OddFlags::kRefuse) {
      plan.Refusals.push_back({"odd-flags", N(static_cast<int64_t>(odd.size())) +
                                                " records flagged neither ' ' nor '*', the first at " + N(odd[0]) +
                                                ": --odd-flags=live or --odd-flags=deleted says what they are"});
    }
  }
  const bool declared = options.CodePage == 0 || inspect::CodePage(report.LanguageDriver) == options.CodePage;
  const uint8_t driver = declared ? report.LanguageDriver : DriverOf(options.CodePage);
  CheckMemo(report, layout.Columns, plan);
  const std::vector<inspect::CellTally> tallies = CellTallies(
      file, header, report, layout, held, driver, !odd.empty() && options.Odd == OddFlags::kLive, options.Threads);
  RefuseBadCells(tallies, plan);
  if (!plan.Refusals.empty()) return plan;
  NoteLeft(report, layout.Columns, tallies, plan);

  // The new header: the original's first bytes, the descriptors, the
  // terminator.
  const int64_t descriptors_end = DescriptorAt(layout.Columns);
  header.resize(static_cast<size_t>(descriptors_end));
  // Visual FoxPro's block after the terminator stays as it is.
  const int64_t block = !report.NoTerminator() && inspect::IsVisualFoxPro(report.Version)
                            ? std::max<int64_t>(0, layout.RecordStart - (descriptors_end + 1))
                            : 0;
  const int64_t new_start = descriptors_end + 1 + block;
  Change(plan, header, dbf::kRecordCountOffset, Fixed32(static_cast<int32_t>(held)), "record-count",
         "the header counts " + N(report.RecordCount) + " records, the file holds " + N(held) + " whole ones");
  Change(plan, header, kHeaderLengthOffset, Fixed16(static_cast<int16_t>(new_start)), "header-length",
         "the records start at " + N(new_start));
  Change(plan, header, kRecordLengthOffset, Fixed16(static_cast<int16_t>(layout.RecordLength)), "record-length",
         "the columns take " + N(layout.RecordLength) + " bytes with the flag");
  Change(plan, header, kLanguageDriverOffset, std::string(1, static_cast<char>(driver)), "language-driver",
         "the language driver of code page " + N(options.CodePage));
  for (int c = 0; c < layout.Columns; ++c) {
    const auto at = static_cast<size_t>(DescriptorAt(c));
    std::string name = header.substr(at, dbf::kNameSize);
    const size_t end = std::min(name.find('\0'), name.size());
    std::fill(name.begin() + static_cast<std::ptrdiff_t>(end), name.end(), '\0');
    Change(plan, header, at, name, "bytes-after-name",
           "column " + N(c + 1) + ": the bytes after the name's end become zero");
  }
  header += static_cast<char>(dbf::kTerminator);
  if (layout.RecordStart != new_start) {
    plan.Mends.push_back({"no-terminator", static_cast<uint64_t>(descriptors_end), "",
                          std::string(1, static_cast<char>(dbf::kTerminator)),
                          "the terminator after the descriptors; the records move from " + N(layout.RecordStart) +
                              " to " + N(new_start)});
  }
  plan.Table.Pieces.push_back(Piece::Literal(header));
  if (block > 0)
    plan.Table.Pieces.push_back(Piece::Copy(static_cast<uint64_t>(descriptors_end + 1), static_cast<uint64_t>(block)));

  const char flag = static_cast<char>(options.Odd == OddFlags::kDeleted ? dbf::kDeletedFlag : dbf::kLiveFlag);
  if (!odd.empty()) {
    plan.Mends.push_back({"odd-flags", static_cast<uint64_t>(odd[0]), ReadBytes(file, static_cast<uint64_t>(odd[0]), 1),
                          std::string(1, flag),
                          N(static_cast<int64_t>(odd.size())) + " records flagged neither ' ' nor '*' become " +
                              (flag == static_cast<char>(dbf::kLiveFlag) ? "live" : "deleted")});
  }
  AddRecords(plan.Table, layout, held, odd, flag);

  const int64_t rest_at = layout.RecordStart + held * layout.RecordLength;
  const int64_t rest = length - rest_at;
  // Records of the flag alone would take an end marker for one more record:
  // they get none.
  const std::string marker(layout.RecordLength > 1 ? 1 : 0, static_cast<char>(dbf::kEndMarker));
  if (rest == 0 && options.EndMarker && !marker.empty()) {
    plan.Mends.push_back(
        {"end-marker-missing", static_cast<uint64_t>(rest_at), "", marker, "an end marker after the records"});
    plan.Table.Pieces.push_back(Piece::Literal(marker));
  } else if (rest == 1 && !marker.empty() && ReadBytes(file, static_cast<uint64_t>(rest_at), 1) == marker) {
    plan.Table.Pieces.push_back(Piece::Copy(static_cast<uint64_t>(rest_at), 1));
  } else if (rest > 0) {
    plan.Mends.push_back(
        {"stray-bytes", static_cast<uint64_t>(rest_at),
         ReadBytes(file, static_cast<uint64_t>(rest_at), static_cast<uint64_t>(std::min<int64_t>(rest, 16))), marker,
         N(rest) + " bytes after the last whole record go to the side file, one end marker in their place"});
    plan.Table.Cuts.push_back({static_cast<uint64_t>(rest_at), static_cast<uint64_t>(rest)});
    if (!marker.empty()) plan.Table.Pieces.push_back(Piece::Literal(marker));
  }
  return plan;
}

}  // namespace repair
