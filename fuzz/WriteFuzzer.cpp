// Opens arbitrary bytes as a table and runs a script of writes, reads,
// compactions, closes and reopens on it. On a well-formed table every step
// is also applied to an image of the file, and the file must equal the
// image after every close and at the end: header count, records, end
// marker and length.
//
// Input: one byte n, n bytes of script, then the file. Each script step is
// an operation byte followed by its argument bytes: the low seven bits mod 9
// choose the operation (0 AddRow, 1 AddEmptyRows, 2 ReplaceRow,
// 3 ReplaceRowCols, 4 ReplaceColumn, 5 DeleteRow, 6 Defrag, 7 the reads,
// 8 close and reopen), the top bit asks for the OEM conversion. A script
// that runs out reads zeros.
//
// A work budget bounds what one input may make the class do: an operation
// it no longer covers is decoded and skipped. Operations on records cost
// the record length (blank rows that times their count), compaction and
// close-and-reopen the file's length, a failed operation what its
// exception costs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "KVDBF.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableFile.h"
#include "fuzz/WorkBudget.h"
#include "platform/Env.h"
#include "table/Format.h"
#include "table/TextCodec.h"
#include "testing/TestEnv.h"

namespace {

// The class stamps a fixed date, which the model knows.
testing_support::FixedDateEnv g_today;

using fuzz_support::Bytes;
using fuzz_support::Check;
using fuzz_support::Guarded;

// Bytes of records one input may have the class read, write and convert.
constexpr int64_t kWorkBudget = int64_t{256} << 10;

int64_t RecordLengthOf(const Bytes& file) {
  if (file.size() < dbf::kHeaderSize) return 1;
  return std::max<int64_t>(dbf::DecodeHeader(reinterpret_cast<const uint8_t*>(file.data())).RecordLength, 1);
}

class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return next_ >= size_; }
  uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

// Text of b % 48 characters: ASCII letters and spaces, or, when b has its
// 0x40 bit, also characters the code pages map in other ways: Cyrillic, one
// only Windows-1251 has, ones neither has, U+0000, and values that are no
// characters at all.
std::wstring Text(uint8_t b) {
  static constexpr wchar_t kOdd[] = {L'\x416',
                                     L'\x451',
                                     L'\x20AC',
                                     L'\x4E2D',
                                     L'\0',
                                     L'\xFFFD',
                                     static_cast<wchar_t>(0x10FFFF),
                                     static_cast<wchar_t>(0xD800),
                                     static_cast<wchar_t>(-1)};
  std::wstring text(b % 48u, L' ');
  for (size_t i = 0; i < text.size(); ++i) {
    if ((b & 0x40) != 0 && i % 3 == 1) {
      text[i] = kOdd[(i + b) % std::size(kOdd)];
    } else if ((i + b) % 7 != 0) {
      text[i] = static_cast<wchar_t>(L'A' + (i + b) % 26);
    }
  }
  return text;
}

// The image of a well-formed table's file, and the effect each operation
// must have on it. Well-formed: a positive record length equal to 1 + the
// column widths, none of them 0; the header length 32 x columns + 33 with
// the terminator before it; the records and a byte after them in the file.
class Image {
 public:
  static std::optional<Image> Of(const Bytes& file, const KVDBF& table) {
    Image image;
    image.file_ = file;
    image.columns_ = table.ColumnsCount();
    if (file.size() < static_cast<size_t>(32 * image.columns_ + 34)) return std::nullopt;
    const DbfHeader header = dbf::DecodeHeader(reinterpret_cast<const uint8_t*>(file.data()));
    image.header_length_ = header.HeaderLength;
    image.record_length_ = header.RecordLength;
    int64_t widths = 1;
    for (int c = 1; c <= image.columns_; ++c) {
      const auto length = static_cast<uint8_t>(file[static_cast<size_t>(32 * c + 16)]);
      if (length == 0) return std::nullopt;
      image.widths_.push_back(length);
      widths += length;
    }
    const int64_t count = header.RecordCount;
    if (image.columns_ == 0 || widths != image.record_length_ || image.header_length_ != 32 * image.columns_ + 33 ||
        static_cast<uint8_t>(file[static_cast<size_t>(32 * image.columns_ + 32)]) != dbf::kTerminator || count < 0 ||
        image.header_length_ + count * image.record_length_ + 1 > static_cast<int64_t>(file.size())) {
      return std::nullopt;
    }
    return image;
  }

  int32_t Count() const { return dbf::DecodeFixed32(reinterpret_cast<const uint8_t*>(file_.data()) + 4); }
  int Columns() const { return columns_; }
  const Bytes& File() const { return file_; }

  bool AddRow(const std::wstring& text, bool oem) {
    const auto data = Fit(text, record_length_ - 1, oem);
    Put(End(), ' ' + data + static_cast<char>(dbf::kEndMarker));
    SetCount(Count() + 1);
    return true;
  }

  bool AddEmptyRows(int count) {
    if (count == 0) return false;
    Put(End(), Bytes(static_cast<size_t>(count * record_length_), ' ') + static_cast<char>(dbf::kEndMarker));
    SetCount(Count() + count);
    return true;
  }

  void ReplaceRow(int32_t row, const std::wstring& text, bool oem) {
    if (InRange(row)) Put(Start(row) + 1, Fit(text, record_length_ - 1, oem));
  }

  void ReplaceRowCols(const std::vector<std::wstring>& values, int32_t row, bool oem) {
    if (!InRange(row)) return;
    int64_t at = Start(row) + 1;
    for (size_t i = 0; i < widths_.size() && i < values.size(); ++i) {
      Bytes cell = dbf::ToAnsi(values[i]);
      cell.resize(widths_[i], '\0');
      if (oem) dbf::AnsiToOemInPlace(cell);
      Put(at, cell);
      at += widths_[i];
    }
  }

  void ReplaceColumn(int32_t row, int32_t column, const std::wstring& text, bool oem) {
    if (!InRange(row) || column < 1 || column > columns_) return;
    const size_t width = Width(column);
    const bool character = file_[static_cast<size_t>(32 * column + 11)] == dbf::kCharacterType;
    std::wstring padded = text;
    if (padded.size() < width) padded.insert(character ? padded.end() : padded.begin(), width - padded.size(), L' ');
    int64_t at = Start(row) + 1;
    for (int c = 1; c < column; ++c) at += Width(c);
    Bytes cell = dbf::EncodeText(padded, oem);
    cell.resize(width, '\0');
    Put(at, cell);
  }

  void DeleteRow(int32_t row, bool flag) {
    if (InRange(row)) Put(Start(row), Bytes(1, flag ? '*' : ' '));
  }

  void Defrag() {
    Bytes live;
    int32_t kept = 0;
    for (int32_t r = 1; r <= Count(); ++r) {
      const Bytes record = file_.substr(static_cast<size_t>(Start(r)), static_cast<size_t>(record_length_));
      if (record[0] == ' ') {
        live += record;
        ++kept;
      }
    }
    SetCount(kept);
    Put(header_length_, live + static_cast<char>(dbf::kEndMarker));
    file_.resize(static_cast<size_t>(header_length_) + live.size() + 1);
  }

  void StampDate() {
    const platform::Date today = testing_support::kFixedDate;
    const auto date = dbf::DateBytes(today.Year, today.Month, today.Day);
    file_.replace(1, 3, reinterpret_cast<const char*>(date.data()), 3);
  }

  int64_t Start(int32_t row) const { return header_length_ + int64_t{row - 1} * record_length_; }
  bool InRange(int32_t row) const { return row >= 1 && row <= Count(); }
  size_t Width(int column) const { return widths_[static_cast<size_t>(column - 1)]; }

  // The record's data bytes, and one cell's.
  Bytes Data(int32_t row) const {
    return file_.substr(static_cast<size_t>(Start(row)) + 1, static_cast<size_t>(record_length_ - 1));
  }
  Bytes Cell(int32_t row, int column) const {
    size_t at = 0;
    for (int c = 1; c < column; ++c) at += Width(c);
    return Data(row).substr(at, Width(column));
  }

 private:
  static Bytes Fit(const std::wstring& text, int64_t width, bool oem) {
    std::wstring fitted = text;
    fitted.resize(static_cast<size_t>(width), L' ');
    return dbf::EncodeText(fitted, oem);
  }

  int64_t End() const { return header_length_ + int64_t{Count()} * record_length_; }

  void SetCount(int32_t count) {
    dbf::EncodeFixed32(reinterpret_cast<uint8_t*>(file_.data()) + dbf::kRecordCountOffset, count);
  }

  void Put(int64_t at, const Bytes& bytes) {
    const auto offset = static_cast<size_t>(at);
    if (file_.size() < offset + bytes.size()) file_.resize(offset + bytes.size(), '\0');
    file_.replace(offset, bytes.size(), bytes);
  }

  Bytes file_;
  int columns_ = 0;
  int64_t header_length_ = 0;
  int64_t record_length_ = 0;
  std::vector<size_t> widths_;
};

int32_t Row(uint8_t b, int32_t count) {
  switch (b % 8) {
    case 0:
      return 0;
    case 1:
      return -1;
    case 2:
      return count == std::numeric_limits<int32_t>::max() ? count : count + 1;
    case 3:
      return std::numeric_limits<int32_t>::max();
    case 4:
      return count;
    default:
      return count > 0 ? 1 + b % count : 1;
  }
}

int32_t Column(uint8_t b, int columns) {
  switch (b % 4) {
    case 0:
      return 0;
    case 1:
      return columns + 1;
    default:
      return columns > 0 ? 1 + b % columns : 1;
  }
}

// Reads the row and the cell and checks them against the image.
void CheckReads(KVDBF& table, const Image& image, int32_t row, int32_t column, bool oem) {
  const bool in_range = image.InRange(row);
  std::wstring got;
  Check(Guarded([&] { got = table.GetRow(row, oem); }), "GetRow on a well-formed table completes");
  Check(got == (in_range ? fuzz_support::DecodeInTwoSteps(image.Data(row), oem) : L""), "GetRow");
  Check(table.IsRowDeleted(row) == (in_range && image.File()[static_cast<size_t>(image.Start(row))] == '*'),
        "IsRowDeleted");

  std::vector<std::wstring> cells{L"kept"};
  const bool filled = table.GetRowCols(cells, row, oem);
  Check(filled == in_range, "GetRowCols fills exactly in range");
  if (in_range) {
    // One zero-terminated conversion of the whole record, then zero bytes
    // read as spaces.
    Bytes data = image.Data(row);
    if (oem) dbf::OemToAnsiInPlace(data);
    std::replace(data.begin(), data.end(), '\0', ' ');
    Check(cells.size() == static_cast<size_t>(image.Columns()), "GetRowCols gives one string per column");
    size_t at = 0;
    for (int c = 1; c <= image.Columns() && c <= static_cast<int>(cells.size()); ++c) {
      Check(cells[static_cast<size_t>(c - 1)] == dbf::FromAnsi(data.substr(at, image.Width(c))), "GetRowCols");
      at += image.Width(c);
    }
  } else {
    Check(cells.size() == 1 && cells[0] == L"kept", "GetRowCols out of range leaves the array alone");
  }

  const std::wstring cell = table.GetColumn(row, column, oem);
  const bool cell_in_range = in_range && column >= 1 && column <= image.Columns();
  Check(cell == (cell_in_range ? fuzz_support::DecodeInTwoSteps(image.Cell(row, column), oem) : L""), "GetColumn");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t script_size = std::min<size_t>(data[0], size - 1);
  Script script(data + 1, script_size);
  const Bytes file(reinterpret_cast<const char*>(data) + 1 + script_size, size - 1 - script_size);
  fuzz_support::WriteTable(file);

  KVDBF table;
  bool opened = false;
  Guarded([&] { opened = table.OpenDBF(fuzz_support::TablePath()); });
  if (!opened) return 0;
  std::optional<Image> image = Image::Of(file, table);
  int64_t record_length = RecordLengthOf(file);
  fuzz_support::WorkBudget budget(kWorkBudget);

  while (!script.Done()) {
    const uint8_t op = script.Byte();
    const int32_t count = table.RowsCount();
    const bool oem = (op & 0x80) != 0;
    bool done = false;
    bool skipped = false;
    // Whether the budget covers an operation of that cost; it is skipped
    // when not.
    const auto afford = [&](int64_t cost) {
      skipped = !budget.Spend(cost);
      return !skipped;
    };
    switch ((op & 0x7F) % 9) {
      case 0: {
        const std::wstring text = Text(script.Byte());
        if (!afford(record_length)) break;
        bool added = false;
        done = Guarded([&] { added = table.AddRow(text, oem); });
        if (image) Check(added == image->AddRow(text, oem), "AddRow");
        break;
      }
      case 1: {
        const int n = script.Byte() % 4;
        if (!afford(std::max(n, 1) * record_length)) break;
        bool added = false;
        done = Guarded([&] { added = table.AddEmptyRows(n); });
        if (image) Check(added == image->AddEmptyRows(n), "AddEmptyRows");
        break;
      }
      case 2: {
        const int32_t row = Row(script.Byte(), count);
        const std::wstring text = Text(script.Byte());
        if (!afford(record_length)) break;
        done = Guarded([&] { table.ReplaceRow(row, text, oem); });
        if (image) image->ReplaceRow(row, text, oem);
        break;
      }
      case 3: {
        std::vector<std::wstring> values(script.Byte() % 4);
        for (auto& v : values) v = Text(script.Byte());
        const int32_t row = Row(script.Byte(), count);
        if (!afford(record_length)) break;
        done = Guarded([&] { table.ReplaceRowCols(values, row, oem); });
        if (image) image->ReplaceRowCols(values, row, oem);
        break;
      }
      case 4: {
        const int32_t row = Row(script.Byte(), count);
        const int32_t column = Column(script.Byte(), table.ColumnsCount());
        const std::wstring text = Text(script.Byte());
        if (!afford(record_length)) break;
        done = Guarded([&] { table.ReplaceColumn(row, column, text, oem); });
        if (image) image->ReplaceColumn(row, column, text, oem);
        break;
      }
      case 5: {
        const int32_t row = Row(script.Byte(), count);
        const bool flag = (script.Byte() & 1) != 0;
        done = Guarded([&] { table.DeleteRow(row, flag); });
        if (image) image->DeleteRow(row, flag);
        break;
      }
      case 6:
        if (!afford(static_cast<int64_t>(fuzz_support::TableLength()))) break;
        done = Guarded([&] { table.Defrag(); });
        if (image) image->Defrag();
        break;
      case 7: {
        const int32_t row = Row(script.Byte(), count);
        const int32_t column = Column(script.Byte(), table.ColumnsCount());
        if (!afford(3 * record_length)) break;
        if (image) {
          CheckReads(table, *image, row, column, oem);
        } else {
          std::vector<std::wstring> cells;
          Guarded([&] { table.GetRow(row, oem); });
          Guarded([&] { table.GetRowCols(cells, row, oem); });
          Guarded([&] { table.GetColumn(row, column, oem); });
          Guarded([&] { table.IsRowDeleted(row); });
        }
        done = true;
        break;
      }
      case 8: {
        if (!afford(static_cast<int64_t>(fuzz_support::TableLength()))) break;
        done = Guarded([&] { table.CloseDBF(); });
        const Bytes closed = fuzz_support::ReadTable();
        if (image) {
          image->StampDate();
          Check(closed == image->File(), "the file after a close matches what was done");
        }
        record_length = RecordLengthOf(closed);
        table.ResetColumns();
        bool reopened = false;
        Guarded([&] { reopened = table.OpenDBF(fuzz_support::TablePath()); });
        if (!reopened) return 0;
        if (image) Check(table.ColumnsCount() == image->Columns(), "the reopened table has the same columns");
        break;
      }
    }
    if (skipped) continue;
    if (!done) budget.Charge(fuzz_support::kFailureCost);
    if (image) Check(done, "every operation on a well-formed table completes");
    if (image) Check(table.RowsCount() == image->Count(), "RowsCount follows what was done");
  }

  Guarded([&] { table.CloseDBF(); });
  if (image) {
    image->StampDate();
    const Bytes after = fuzz_support::ReadTable();
    Check(dbf::DecodeFixed32(reinterpret_cast<const uint8_t*>(after.data()) + 4) == image->Count(),
          "the header's count on disk");
    Check(after == image->File(), "the file at the end matches what was done: records, end marker and length");
  }
  return 0;
}
