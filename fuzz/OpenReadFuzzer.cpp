// Opens arbitrary bytes as a table and asks every query and read over every
// column it reports and a few beyond, over its first rows and a few beyond.
// Checks each answer against the file's bytes and that closing changes
// nothing but the date. The rows read are bounded by a work budget, so a
// header claiming records of 32 KB costs a few rows, not hundreds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "KVDBF.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableFile.h"
#include "fuzz/WorkBudget.h"
#include "table/Format.h"
#include "table/TextCodec.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Check;
using fuzz_support::Guarded;

// Bytes of records and cells one input may have read: 64 rows of a table
// of small records, one or two of one with records of 32 KB.
constexpr int64_t kReadBudget = int64_t{64} << 10;
// What the calls on one row cost beyond its bytes, and the string of one
// cell beyond its bytes.
constexpr int64_t kRowCost = 1024;
constexpr int64_t kCellCost = 32;
constexpr int64_t kCellCallCost = 128;

// Byte at offset, or zero beyond the end, as the class reads it.
uint8_t ByteAt(const Bytes& file, size_t offset) {
  return offset < file.size() ? static_cast<uint8_t>(file[offset]) : 0;
}

// The column count the descriptor scan gives, or -1 when it passes 255.
int ExpectedColumns(const Bytes& file) {
  const auto size = static_cast<int64_t>(file.size());
  int64_t position = dbf::kHeaderSize;
  int count = 0;
  do {
    const uint8_t first = ByteAt(file, static_cast<size_t>(position));
    position += dbf::kDescriptorSize;
    if (first == dbf::kTerminator) break;
    if (count == dbf::kMaxColumns) return -1;
    ++count;
  } while (size - position >= dbf::kDescriptorSize + 1);
  return count;
}

void CheckColumnQueries(KVDBF& table, const Bytes& file) {
  const int count = table.ColumnsCount();
  for (int c = 0; c <= 255; ++c) {
    const auto column = static_cast<uint8_t>(c);
    const bool in_range = c >= 1 && c <= count;
    const size_t descriptor = static_cast<size_t>(dbf::kHeaderSize + dbf::kDescriptorSize * (c - 1));
    const std::wstring name = table.GetColName(column);
    Check(name.size() == (in_range ? 11u : 0u), "GetColName gives 11 characters in range and none beyond");
    Check(table.GetColType(column) == (in_range ? ByteAt(file, descriptor + 11) : 0), "GetColType");
    const uint8_t length = in_range ? ByteAt(file, descriptor + 16) : 1;
    const bool sized = Guarded([&] {
      Check(table.GetColSize(column) == static_cast<uint8_t>(length - 1), "GetColSize gives the width minus 1");
    });
    Check(sized == (length != 0), "GetColSize fails exactly for a column of width 0");
  }
}

// Bytes at offset, zero beyond the end.
Bytes BytesAt(const Bytes& file, int64_t offset, int64_t count) {
  Bytes bytes(static_cast<size_t>(count), '\0');
  const auto size = static_cast<int64_t>(file.size());
  if (offset < size)
    file.copy(bytes.data(), static_cast<size_t>(std::min(count, size - offset)), static_cast<size_t>(offset));
  return bytes;
}

void CheckRowReads(KVDBF& table, const Bytes& file) {
  const DbfHeader header = dbf::DecodeHeader(reinterpret_cast<const uint8_t*>(file.data()));
  const int32_t count = header.RecordCount;
  const int columns = table.ColumnsCount();
  std::vector<int32_t> rows = {0, -1, count, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  if (count < std::numeric_limits<int32_t>::max()) rows.push_back(count + 1);
  // Every row the file holds and two beyond, as far as the header claims.
  const int64_t held =
      header.RecordLength > 0 ? (static_cast<int64_t>(file.size()) - header.HeaderLength) / header.RecordLength : 0;
  const int64_t last = std::min<int64_t>({count, std::max<int64_t>(held, 0) + 2, 512});
  for (int32_t r = 1; r <= last; ++r) rows.push_back(r);
  std::vector<int64_t> widths;
  int64_t total_width = 0;
  for (int c = 1; c <= columns; ++c) {
    widths.push_back(ByteAt(file, static_cast<size_t>(dbf::kHeaderSize + dbf::kDescriptorSize * (c - 1) + 16)));
    total_width += widths.back();
  }

  // A row read costs the calls, its record and, per column, the cell and
  // the string that holds it.
  const int64_t row_cost = kRowCost + std::max<int64_t>(header.RecordLength, 1) + total_width + kCellCost * columns;
  fuzz_support::WorkBudget budget(kReadBudget);
  // Guarded, charging the budget for a failure.
  const auto guarded = [&budget](const std::function<void()>& step) {
    const bool done = Guarded(step);
    if (!done) budget.Charge(fuzz_support::kFailureCost);
    return done;
  };
  for (const int32_t row : rows) {
    const bool oem = (row & 1) != 0;
    const bool in_range = row >= 1 && row <= count;
    if (in_range && !budget.Spend(row_cost)) continue;
    const int64_t start = int64_t{header.HeaderLength} + (int64_t{row} - 1) * header.RecordLength;
    // Positions are the header's; a negative one or an empty record leave
    // the result to the contract's exceptions.
    const bool readable = in_range && start >= 0 && header.RecordLength >= 2;
    const int64_t data_length = header.RecordLength - 1;

    std::wstring got;
    const bool row_read = guarded([&] { got = table.GetRow(row, oem); });
    if (!in_range || columns == 0) {
      Check(row_read && got.empty(), "GetRow refuses rows out of range");
    } else if (readable) {
      Check(row_read && got == fuzz_support::DecodeInTwoSteps(BytesAt(file, start + 1, data_length), oem), "GetRow");
    }

    bool deleted = false;
    const bool flag_read = guarded([&] { deleted = table.IsRowDeleted(row); });
    if (!in_range) Check(flag_read && !deleted, "IsRowDeleted refuses rows out of range");
    if (in_range && start >= 0)
      Check(flag_read && deleted == (ByteAt(file, static_cast<size_t>(start)) == '*'), "IsRowDeleted");

    std::vector<std::wstring> cells{L"kept"};
    bool filled = false;
    const bool cells_read = guarded([&] { filled = table.GetRowCols(cells, row, oem); });
    if (!in_range || columns == 0) {
      Check(cells_read && !filled && cells.size() == 1 && cells[0] == L"kept", "GetRowCols refuses rows out of range");
    } else if (readable) {
      Check(cells_read == (total_width <= data_length),
            "GetRowCols fails exactly when the columns are wider than the record");
      if (cells_read) {
        Bytes data = BytesAt(file, start + 1, data_length);
        if (oem) dbf::OemToAnsiInPlace(data);
        std::replace(data.begin(), data.end(), '\0', ' ');
        Check(filled && cells.size() == static_cast<size_t>(columns), "GetRowCols gives one string per column");
        int64_t at = 0;
        for (int c = 0; c < columns; ++c) {
          Check(cells[static_cast<size_t>(c)] ==
                    dbf::FromAnsi(
                        data.substr(static_cast<size_t>(at), static_cast<size_t>(widths[static_cast<size_t>(c)]))),
                "GetRowCols");
          at += widths[static_cast<size_t>(c)];
        }
      }
    }

    // Every cell of the first rows as far as the budget covers them (each
    // cell is a call of its own that walks the columns before it); one
    // beyond the columns on each side.
    const bool all_cells = row <= 4 && (!in_range || budget.Spend(kCellCallCost * columns));
    int64_t at = start + 1;
    for (int c = 0; c <= columns + 1; ++c) {
      if (c >= 1 && c <= columns && (!all_cells || budget.Exhausted())) break;
      std::wstring cell;
      const bool cell_read = guarded([&] { cell = table.GetColumn(row, c, oem); });
      const bool cell_in_range = in_range && c >= 1 && c <= columns;
      if (!cell_in_range) {
        Check(cell_read && cell.empty(), "GetColumn refuses cells out of range");
      } else {
        const int64_t width = widths[static_cast<size_t>(c - 1)];
        if (at >= 0 && width > 0)
          Check(cell_read && cell == fuzz_support::DecodeInTwoSteps(BytesAt(file, at, width), oem), "GetColumn");
        at += width;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  fuzz_support::WriteTable(file);

  KVDBF table;
  bool opened = false;
  const bool completed = Guarded([&] { opened = table.OpenDBF(fuzz_support::TablePath()); });
  const int expected = ExpectedColumns(file);
  Check(completed == (size < dbf::kHeaderSize || expected >= 0), "OpenDBF fails exactly past 255 columns");
  Check(opened == (size >= dbf::kHeaderSize && expected >= 0), "OpenDBF refuses exactly the short files");
  Check(table.IsDbfOpen() == opened, "IsDbfOpen follows OpenDBF");
  if (!opened) return 0;

  Check(table.ColumnsCount() == expected, "the descriptor scan");
  Check(table.RowsCount() == dbf::DecodeFixed32(data + dbf::kRecordCountOffset), "RowsCount");
  CheckColumnQueries(table, file);
  CheckRowReads(table, file);

  table.CloseDBF();
  const Bytes after = fuzz_support::ReadTable();
  Check(after.size() == file.size(), "closing keeps the length");
  Check(after[0] == file[0] && after.compare(4, Bytes::npos, file, 4, Bytes::npos) == 0,
        "closing changes only the date");
  return 0;
}
