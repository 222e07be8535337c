// Reading records of the open table: whole, split into cells, one cell, and
// the deletion mark. Every call reads the file afresh, into a buffer on the
// stack, and decodes straight into the strings it returns.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "KVDBF.h"
#include "platform/CodePages.h"
#include "table/Format.h"

namespace {

// The most data bytes a record can have: its length is a signed 16-bit
// field that counts the flag byte too.
constexpr size_t kLongestData = INT16_MAX - 1;

// The widest cell: a column's length is one byte.
constexpr size_t kWidestCell = UINT8_MAX;

}  // namespace

int64_t KVDBF::DataLength() const { return std::max<int64_t>(int64_t{Header.RecordLength} - 1, 0); }

int64_t KVDBF::CellStart(int32_t RowNumber, int32_t ColNumber) const {
  int64_t offset = RecordStart(RowNumber) + 1;
  for (int32_t i = 0; i < ColNumber - 1; ++i) offset += Columns[static_cast<size_t>(i)].Length;
  return offset;
}

std::wstring KVDBF::GetRow(int32_t RowNumber, bool UseOEM) {
  if (ColumnCount == 0 || !RowInRange(RowNumber)) return L"";
  char bytes[kLongestData];
  const auto length = static_cast<size_t>(DataLength());
  ReadAt(RecordStart(RowNumber) + 1, bytes, length);
  return platform::DecodeBytes(std::string_view(bytes, length), UseOEM);
}

bool KVDBF::GetRowCols(std::vector<std::wstring>& ColumnsArray, int32_t RowNumber, bool UseOEM) {
  if (ColumnCount == 0 || !RowInRange(RowNumber)) return false;
  char bytes[kLongestData];
  const auto length = static_cast<size_t>(DataLength());
  ReadAt(RecordStart(RowNumber) + 1, bytes, length);
  const std::string_view record(bytes, length);
  // The whole record is one zero-terminated string to the OEM conversion,
  // so the cells from its first zero byte on go through ANSI alone; zero
  // bytes come back as spaces.
  const size_t first_zero = platform::LengthBeforeZero(record);
  ColumnsArray.resize(ColumnCount);
  size_t next = 0;
  for (size_t i = 0; i < ColumnCount; ++i) {
    const size_t width = Columns[i].Length;
    const size_t available = std::min(width, length - next);
    std::wstring& cell = ColumnsArray[i];
    cell.resize(width);
    const size_t written =
        platform::DecodeBytes(record.substr(next, available), UseOEM && next < first_zero, cell.data());
    const auto end = cell.begin() + static_cast<std::ptrdiff_t>(written);
    if (first_zero < next + available) std::replace(cell.begin(), end, L'\0', L' ');
    std::fill(end, cell.end(), L' ');
    next += available;
    if (available < width) {
      for (size_t later = i + 1; later < ColumnCount; ++later) ColumnsArray[later].clear();
      throw std::out_of_range("the columns are wider than the record");
    }
  }
  return true;
}

std::wstring KVDBF::GetColumn(int32_t RowNumber, int32_t ColNumber, bool UseOEM) {
  if (ColumnCount == 0 || ColNumber < 1 || ColNumber > ColumnCount || !RowInRange(RowNumber)) return L"";
  char bytes[kWidestCell];
  const size_t width = Columns[static_cast<size_t>(ColNumber - 1)].Length;
  ReadAt(CellStart(RowNumber, ColNumber), bytes, width);
  return platform::DecodeBytes(std::string_view(bytes, width), UseOEM);
}

bool KVDBF::IsRowDeleted(int32_t RowNumber) {
  if (!RowInRange(RowNumber)) return false;
  char flag = 0;
  ReadAt(RecordStart(RowNumber), &flag, 1);
  return static_cast<uint8_t>(flag) == dbf::kDeletedFlag;
}
