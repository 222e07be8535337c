// Reading records of the open table: whole, split into cells, one cell, and
// the deletion mark. Every call reads the file afresh.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "Format.h"
#include "KVDBF.h"
#include "TextCodec.h"

int64_t KVDBF::DataLength() const { return std::max<int64_t>(int64_t{Header.RecordLength} - 1, 0); }

int64_t KVDBF::CellStart(int32_t RowNumber, int32_t ColNumber) const {
  int64_t offset = RecordStart(RowNumber) + 1;
  for (int32_t i = 0; i < ColNumber - 1; ++i) offset += Columns[static_cast<size_t>(i)].Length;
  return offset;
}

std::wstring KVDBF::GetRow(int32_t RowNumber, bool UseOEM) {
  if (ColumnCount == 0 || !RowInRange(RowNumber)) return L"";
  return dbf::DecodeText(ReadAt(RecordStart(RowNumber) + 1, DataLength()), UseOEM);
}

bool KVDBF::GetRowCols(std::vector<std::wstring>& ColumnsArray, int32_t RowNumber, bool UseOEM) {
  if (ColumnCount == 0 || !RowInRange(RowNumber)) return false;
  // Assigning keeps the strings' storage for the cells filled below.
  ColumnsArray.assign(ColumnCount, std::wstring());
  // The whole record is one zero-terminated string to the OEM conversion.
  // ANSI maps only the zero byte to U+0000, so the text alone tells the
  // zero bytes, which come back as spaces.
  const std::wstring text = dbf::DecodeText(ReadAt(RecordStart(RowNumber) + 1, DataLength()), UseOEM);
  size_t next = 0;
  for (size_t i = 0; i < ColumnCount; ++i) {
    const size_t width = Columns[i].Length;
    const size_t available = std::min(width, text.size() - next);
    std::wstring& cell = ColumnsArray[i];
    cell.assign(width, L' ');
    const auto from = text.begin() + static_cast<std::ptrdiff_t>(next);
    std::transform(from, from + static_cast<std::ptrdiff_t>(available), cell.begin(),
                   [](wchar_t c) { return c == L'\0' ? L' ' : c; });
    next += available;
    if (available < width) throw std::out_of_range("the columns are wider than the record");
  }
  return true;
}

std::wstring KVDBF::GetColumn(int32_t RowNumber, int32_t ColNumber, bool UseOEM) {
  if (ColumnCount == 0 || ColNumber < 1 || ColNumber > ColumnCount || !RowInRange(RowNumber)) return L"";
  return dbf::DecodeText(ReadAt(CellStart(RowNumber, ColNumber), Columns[static_cast<size_t>(ColNumber - 1)].Length),
                         UseOEM);
}

bool KVDBF::IsRowDeleted(int32_t RowNumber) {
  if (!RowInRange(RowNumber)) return false;
  return static_cast<uint8_t>(ReadAt(RecordStart(RowNumber), 1)[0]) == dbf::kDeletedFlag;
}
