/*
 * Gives one tally of checked cells per column for the records a layout describes. TallyCells
 * returns the inspection's own tallies when they cover the same cells by the same rules; otherwise
 * it turns the descriptors into columns, splits the records into parts, checks each part with its
 * own checker and joins the results in record order. NoBadCells then reduces the tallies to a yes
 * or no.
 */
#include "repair/CellCheck.h"

#include <algorithm>
#include <utility>

#include "diagnosis/Memo.h"
#include "diagnosis/Names.h"
#include "diagnosis/Parts.h"
#include "repair/Records.h"
#include "table/Format.h"

namespace repair {

// Needs a header long enough for all the descriptors asked for, as the indexing is unchecked.
// Offsets start at 1, past the flag: widths of 8 and 20 put the columns at 1 and 9.
std::vector<inspect::CellColumn> CellColumns(const std::string& header, uint8_t version, int columns) {
  std::vector<inspect::CellColumn> cells;
  int64_t offset = 1;
  for (int c = 0; c < columns; ++c) {
    const auto at = static_cast<size_t>(DescriptorAt(c));
    // Through uint8_t, since a plain char may be signed and a width of 200 would come out as -56.
    const int width = static_cast<uint8_t>(header[at + dbf::kWidthOffset]);
    cells.push_back(
        {inspect::CheckedCellType(version, static_cast<uint8_t>(header[at + dbf::kTypeOffset])), width, offset});
    offset += width;
  }
  return cells;
}

namespace {

// The cells of the count live records from record first (from 0), by the
// inspection's rules, the block numbers of M cells against memo_blocks
// when given; with odd_live, records whose flag is neither ' ' nor '*'
// count as live.
std::vector<inspect::CellTally> CheckRecordCells(platform::File& file, const std::vector<inspect::CellColumn>& columns,
                                                 const Layout& layout, int code_page,
                                                 const inspect::BlockRange* memo_blocks, bool odd_live, uint64_t first,
                                                 uint64_t count) {
  inspect::CellChecker checker(columns, static_cast<int64_t>(layout.RecordLength), code_page, memo_blocks);
  std::vector<uint8_t> live;
  ForEachRecords(file, layout.RecordStart + first * layout.RecordLength, layout.RecordLength, count,
                 [&](const uint8_t* records, uint64_t n, uint64_t from) {
                   if (odd_live) {
                     // The batch is read-only, so the flags are changed in a copy, which live
                     // keeps until the next batch. Every flag but the deleted one becomes live;
                     // the file itself is not touched.
                     live.assign(records, records + n * layout.RecordLength);
                     for (uint64_t r = 0; r < n; ++r) {
                       uint8_t& flag = live[static_cast<size_t>(r * layout.RecordLength)];
                       if (flag != dbf::kDeletedFlag) flag = dbf::kLiveFlag;
                     }
                     records = live.data();
                   }
                   // The checker is given record numbers counted from 1 over the whole table: in a
                   // part that starts at record 100, a batch 50 records in begins at number 151.
                   checker.Check(records, static_cast<int64_t>(n), static_cast<int64_t>(first + from + 1));
                 });
  return std::move(checker).TakeTallies();
}

// True when the inspection checked the very cells of layout: the same
// columns and records, read by the same code page, odd flags not taken as
// live.
bool InspectedTheseCells(const inspect::TableReport& report, const Layout& layout, uint64_t held,
                         const CellRules& rules) {
  // cmp_equal compares signed with unsigned by value, so a negative figure in the report cannot
  // match a large unsigned one.
  return !rules.OddLive && report.Cells == inspect::CellsSkipped::kNo && rules.Driver == report.LanguageDriver &&
         layout.Columns == static_cast<int>(report.Columns.size()) &&
         std::cmp_equal(layout.RecordStart, report.HeaderLength) &&
         std::cmp_equal(layout.RecordLength, report.RecordLength) && std::cmp_equal(held, report.RecordsHeld);
}

}  // namespace

std::vector<inspect::CellTally> TallyCells(platform::File& file, const std::string& header,
                                           const inspect::TableReport& report, const Layout& layout, uint64_t held,
                                           const CellRules& rules) {
  std::vector<inspect::CellTally> tallies;
  if (InspectedTheseCells(report, layout, held, rules)) {
    for (const inspect::ColumnReport& column : report.Columns) tallies.push_back(column.Cells);
    return tallies;
  }
  const std::vector<inspect::CellColumn> columns = CellColumns(header, report.Version, layout.Columns);
  const int code_page = inspect::CodePage(rules.Driver);
  const bool blocks = report.MemoWanted && report.Memo.State == inspect::MemoState::kFound;
  // Shared by all parts and passed by pointer, so it must outlive RunParts; without a memo file
  // that was found the parts get null.
  const inspect::BlockRange range = report.Memo.Blocks();
  const auto count = static_cast<int64_t>(held);
  const size_t parts = inspect::PartsFor(count, static_cast<int64_t>(layout.RecordLength), rules.Threads);
  std::vector<std::vector<inspect::CellTally>> results(parts);
  // Each part writes only its own slot of results, so no lock is needed.
  inspect::RunParts(parts, [&](size_t p) {
    const int64_t first = inspect::FirstOf(p, parts, count);
    // A part ends where the next begins, so no record is skipped or checked twice.
    results[p] = CheckRecordCells(file, columns, layout, code_page, blocks ? &range : nullptr, rules.OddLive,
                                  static_cast<uint64_t>(first),
                                  static_cast<uint64_t>(inspect::FirstOf(p + 1, parts, count) - first));
  });
  // The first part's tallies become the total, and the later ones are appended in the order of the
  // records, whichever thread finished first.
  tallies = std::move(results[0]);
  for (size_t p = 1; p < parts; ++p) {
    for (size_t c = 0; c < tallies.size(); ++c) inspect::Append(tallies[c], results[p][c]);
  }
  return tallies;
}

// An empty list has no bad cell and gives true.
bool NoBadCells(const std::vector<inspect::CellTally>& tallies) {
  return std::all_of(tallies.begin(), tallies.end(), [](const inspect::CellTally& t) { return t.Bad == 0; });
}

}  // namespace repair
