// Row writing: appending filled and blank records, replacing a record
// whole, cell by cell or one cell, and setting the deletion mark. Every
// write goes straight to the file; only Header.RecordCount changes in
// memory, and an append writes only the header bytes it changed.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "KVDBF.h"
#include "table/Format.h"
#include "table/TextCodec.h"

namespace {

// Blank records are written in pieces of about this many bytes, so a large
// count needs no buffer of its size.
constexpr int64_t kBlankChunkBytes = int64_t{1} << 20;

// Text fitted to width characters (padded on the right with spaces, or cut),
// then turned into exactly width bytes of the file. The byte count is forced
// as well because a multi-byte ANSI code page may turn width characters into
// more or fewer bytes; a record's data must never reach into the next one.
std::string FitToWidth(const std::wstring& text, size_t width, bool use_oem) {
  std::wstring fitted = text.substr(0, width);
  fitted.resize(width, L' ');
  std::string bytes = dbf::ToAnsi(fitted);
  bytes.resize(width, ' ');
  if (use_oem) dbf::AnsiToOemInPlace(bytes);
  return bytes;
}

}  // namespace

bool KVDBF::AddRow(const std::wstring& RowCols, bool UseOEM) {
  // Without a file this is a file error, whatever the header holds.
  const int64_t file_length = FileLength();
  // Every refusal is decided before the record is built.
  // A record shorter than its flag byte cannot be appended.
  if (Header.RecordLength < 1) return false;
  if (Header.RecordCount < 0) throw std::invalid_argument("the table's record count is negative");
  if (Header.RecordCount == std::numeric_limits<int32_t>::max()) {
    throw std::overflow_error("the table's record count would overflow");
  }
  const int64_t end = EndPosition();
  if (file_length < end + 1) return false;

  std::string record(1, static_cast<char>(dbf::kLiveFlag));
  record += FitToWidth(RowCols, static_cast<size_t>(DataLength()), UseOEM);
  record += static_cast<char>(dbf::kEndMarker);
  WriteAt(end, record);
  ++Header.RecordCount;
  WriteHeader();
  return true;
}

bool KVDBF::AddEmptyRows(int32_t Count) {
  if (Count == 0) return false;
  if (Count < 0) throw std::invalid_argument("a negative number of records cannot be appended");
  // Without a file this is a file error, whatever the header holds.
  const int64_t file_length = FileLength();
  if (Header.RecordLength < 1) return false;
  if (Header.RecordCount < 0) throw std::invalid_argument("the table's record count is negative");
  const int64_t total = int64_t{Count} * Header.RecordLength;
  if (total > std::numeric_limits<int32_t>::max()) {
    throw std::overflow_error("the blank records do not fit a signed 32-bit size");
  }
  if (Header.RecordCount > std::numeric_limits<int32_t>::max() - Count) {
    throw std::overflow_error("the table's record count would overflow");
  }

  const int64_t end = EndPosition();
  if (file_length < end + 1) return false;
  const std::string blanks(static_cast<size_t>(std::min(total, kBlankChunkBytes)), ' ');
  for (int64_t done = 0; done < total;) {
    const int64_t piece = std::min(total - done, kBlankChunkBytes);
    WriteAt(end + done, std::string_view(blanks).substr(0, static_cast<size_t>(piece)));
    done += piece;
  }
  WriteAt(end + total, std::string(1, static_cast<char>(dbf::kEndMarker)));
  Header.RecordCount += Count;
  WriteHeader();
  return true;
}

void KVDBF::ReplaceRow(int32_t RowNumber, const std::wstring& Value, bool UseOEM) {
  if (ColumnCount == 0 || !RowInRange(RowNumber)) return;
  // A record of RecordLength 1 or less has no data bytes to replace.
  if (DataLength() == 0) return;
  WriteAt(RecordStart(RowNumber) + 1, FitToWidth(Value, static_cast<size_t>(DataLength()), UseOEM));
}

void KVDBF::ReplaceRowCols(const std::vector<std::wstring>& ColumnsArray, int32_t RowNumber, bool UseOEM) {
  if (ColumnCount == 0 || !RowInRange(RowNumber)) return;
  // The cells are contiguous from the data start, so they go out as one
  // write; columns past the end of ColumnsArray are not part of it.
  const size_t count = std::min(ColumnsArray.size(), size_t{ColumnCount});
  int64_t width = 0;
  for (size_t i = 0; i < count; ++i) width += Columns[i].Length;
  if (width == 0) return;
  RequireInRecord(width);
  std::string cells;
  cells.reserve(static_cast<size_t>(width));
  for (size_t i = 0; i < count; ++i) {
    std::string cell = dbf::ToAnsi(ColumnsArray[i]);
    cell.resize(Columns[i].Length, '\0');
    // The conversion runs after the zero padding, so it stops at the first
    // zero byte of the cell.
    if (UseOEM) dbf::AnsiToOemInPlace(cell);
    cells += cell;
  }
  WriteAt(RecordStart(RowNumber) + 1, cells);
}

void KVDBF::ReplaceColumn(int32_t RowNumber, int32_t ColNumber, const std::wstring& Value, bool UseOEM) {
  if (ColumnCount == 0 || ColNumber < 1 || ColNumber > ColumnCount || !RowInRange(RowNumber)) return;
  const DbfColumn& column = Columns[static_cast<size_t>(ColNumber - 1)];
  // A cell of width 0 holds no bytes, so there is nothing to write.
  if (column.Length == 0) return;
  RequireInRecord(CellStart(RowNumber, ColNumber) + column.Length - RecordStart(RowNumber) - 1);

  std::wstring padded = Value;
  if (padded.size() < column.Length) {
    const std::wstring spaces(column.Length - padded.size(), L' ');
    padded = column.FieldType == dbf::kCharacterType ? padded + spaces : spaces + padded;
  }
  std::string cell = dbf::EncodeText(padded, UseOEM);
  cell.resize(column.Length, '\0');
  WriteAt(CellStart(RowNumber, ColNumber), cell);
}

void KVDBF::RequireInRecord(int64_t Width) const {
  if (Width > DataLength()) throw std::out_of_range("the cells end beyond their record");
}

void KVDBF::DeleteRow(int32_t RowNumber, bool DeleteFlag) {
  if (!RowInRange(RowNumber)) return;
  WriteAt(RecordStart(RowNumber), std::string(1, static_cast<char>(DeleteFlag ? dbf::kDeletedFlag : dbf::kLiveFlag)));
}
