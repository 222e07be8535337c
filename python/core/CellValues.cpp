/*
 * Turns a range of a table's fixed-length records into values for Python, or into raw copies, or
 * counts the deleted ones. MakeBatch reads the range in pieces, passes over records whose deletion
 * flag is not the one asked for, and has BatchMaker decode the chosen columns of the rest. Decoded
 * text and bytes gather in two buffers shared by the whole batch, and a value holds only its start
 * and size there. Next tells the caller where to go on, and Bad which cell stopped the batch.
 * Reading is refused with a logic_error while the reader has a Refusal.
 */
#include "python/core/CellValues.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "diagnosis/Cells.h"
#include "diagnosis/Inspect.h"
#include "table/Format.h"

namespace pycore {
namespace {

constexpr char16_t kUndefined = 0xFFFE;    // a byte the code page's table lacks
constexpr char16_t kReplacement = 0xFFFD;  // what such a byte becomes where bad cells become None
constexpr size_t kRecordsRead = 4096;      // the most records read at once
// The most bytes read at once, except that a single longer record is still read whole.
constexpr int64_t kBytesRead = int64_t{1} << 20;

// The cell without the blanks around it.
std::string_view Trimmed(std::string_view cell) {
  const size_t first = cell.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return cell.substr(first, cell.find_last_not_of(' ') - first + 1);
}

// Decodes records into a batch it does not own; reader, options and batch must outlive it. Make
// picks the decoding by cell type, and a false from it or its helpers means "stop the batch", not
// merely "bad cell": under the other two choices for bad cells a value is given and the result is
// true.
class BatchMaker {
 public:
  BatchMaker(TableReader& reader, const ValueOptions& options, Batch& batch)
      : reader_(reader), options_(options), batch_(batch), version_(reader.Version()) {}

  // Adds the values of record number record; false when a bad cell stops
  // the batch before it.
  bool Add(int64_t record, const char* bytes) {
    // Sizes before the record, to cut the buffers back to if a later column stops it. So each
    // number in Records has exactly one value per chosen column in Values, in the same order.
    const size_t values = batch_.Values.size();
    const size_t text = batch_.Text.size();
    const size_t raw = batch_.Bytes.size();
    for (const size_t c : options_.Columns) {
      const ReaderColumn& column = reader_.Columns()[c];
      const std::string_view cell(bytes + column.Offset, static_cast<size_t>(column.Width));
      Value value;
      if (!Make(column, cell, value)) {
        batch_.Values.resize(values);
        batch_.Text.resize(text);
        batch_.Bytes.resize(raw);
        batch_.Bad.Record = record;
        batch_.Bad.Column = c;
        // For a memo that could not be read, Memo has already put the error's message here, and
        // the cell must not overwrite it.
        if (!batch_.Bad.Memo) batch_.Bad.Bytes = std::string(cell);
        return false;
      }
      batch_.Values.push_back(value);
    }
    batch_.Records.push_back(record);
    return true;
  }

 private:
  Value Bytes(std::string_view bytes) {
    Value value{Kind::kBytes};
    // A position, not a pointer: the buffer may move as it grows.
    value.Start = batch_.Bytes.size();
    value.Size = bytes.size();
    batch_.Bytes.append(bytes);
    return value;
  }

  // A bad cell's value, or false where it stops the batch.
  bool Bad(std::string_view cell, Value& value) {
    if (options_.Bad == BadCells::kStop) return false;
    value = options_.Bad == BadCells::kRaw ? Bytes(cell) : Value{Kind::kNone};
    return true;
  }

  // Text: through the code page's table, or kept for the codec.
  bool Text(std::string_view bytes, std::string_view cell, Value& value) {
    if (options_.Table.empty()) {
      value = Bytes(bytes);
      value.Type = Kind::kEncoded;
      return true;
    }
    value = Value{Kind::kText};
    value.Start = batch_.Text.size();
    value.Size = bytes.size();
    // Each byte gives one 16-bit character, so the room is made once and the pointer below stays
    // good through the loop.
    batch_.Text.resize(value.Start + bytes.size());
    char16_t* to = batch_.Text.data() + value.Start;
    const char16_t* table = options_.Table.data();
    char16_t widest = 0;
    for (const char b : bytes) {
      char16_t c = table[static_cast<uint8_t>(b)];
      if (c == kUndefined) {
        if (options_.Bad != BadCells::kNone) {
          // The characters written so far are dropped, so a raw value or a stopped batch leaves no
          // half text behind. What is kept raw is the whole cell, with its trailing blanks; for a
          // memo, that is the cell with the block number, not the memo's text.
          batch_.Text.resize(value.Start);
          return Bad(cell, value);
        }
        // Where bad cells become None, text is not lost for one byte: only that character is
        // replaced.
        c = kReplacement;
      }
      widest = std::max(widest, c);
      *to++ = c;
    }
    value.Widest = widest;
    return true;
  }

  bool Number(const ReaderColumn& column, std::string_view cell, Value& value) {
    // Zero bytes after the number are a writer's padding, as blanks are.
    const std::string_view text = Trimmed(cell.substr(0, cell.find_last_not_of('\0') + 1));
    // Kept as written, sign and all, before any choice between integer and float.
    if (options_.Decimal) {
      value = Bytes(text);
      value.Type = Kind::kNumber;
      return true;
    }
    std::string_view digits = text;
    // from_chars takes a leading minus but not a plus.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // An exponent makes it a float, as a point does.
    if (column.Type == 'N' && text.find_first_of(".Ee") == std::string_view::npos) {
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value.Int);
      if (error == std::errc() && end == digits.data() + digits.size()) {
        value.Type = Kind::kInt;
        return true;
      }
      // An integer too long for value.Int is kept as its digits, so that no precision is lost to a
      // float.
      if (error == std::errc::result_out_of_range) {
        value = Bytes(digits);
        value.Type = Kind::kIntText;
        return true;
      }
      return Bad(cell, value);
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value.Float);
    if (error == std::errc::result_out_of_range) {
      // Too many digits for a double's range: infinity, as Python's float()
      // gives it.
      value.Float =
          digits.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || end != digits.data() + digits.size()) {
      return Bad(cell, value);
    }
    value.Type = Kind::kFloat;
    return true;
  }

  bool Memo(std::string_view cell, Value& value) {
    const uint64_t block =
        inspect::BlockNumber(reinterpret_cast<const uint8_t*>(cell.data()), static_cast<int>(cell.size()));
    // Block 0 means no memo, so the value stays as it was made.
    if (block == 0) return true;
    std::string data;
    bool text = true;
    try {
      reader_.ReadMemo(block, data, text);
    } catch (const std::runtime_error& e) {
      // Add reads this mark when the batch stops. Where it goes on instead, both fields are
      // cleared again, or the batch would report a failure that did not stop it.
      batch_.Bad.Memo = true;
      batch_.Bad.Bytes = e.what();
      if (options_.Bad == BadCells::kStop) return false;
      batch_.Bad.Memo = false;
      batch_.Bad.Bytes.clear();
      return Bad(cell, value);
    }
    if (!text) {
      value = Bytes(data);
      return true;
    }
    return Text(data, cell, value);
  }

  // The value of one cell; false when a bad cell stops the batch.
  bool Make(const ReaderColumn& column, std::string_view cell, Value& value) {
    const uint8_t type = inspect::CheckedCellType(version_, column.Type);
    if (type == dbf::kCharacterType) {
      // Without the blanks and zero bytes at the end.
      size_t end = cell.size();
      while (end > 0 && (cell[end - 1] == ' ' || cell[end - 1] == '\0')) --end;
      return Text(cell.substr(0, end), cell, value);
    }
    // Types without a check of their own are handed over as the cell's bytes, never as bad.
    if (!inspect::IsCheckedType(type)) {
      value = Bytes(cell);
      return true;
    }
    const inspect::Cell verdict = inspect::CheckCell(type, reinterpret_cast<const uint8_t*>(cell.data()),
                                                     static_cast<int>(cell.size()), undefined_);
    if (verdict == inspect::Cell::kBad) return Bad(cell, value);
    // Neither counts as bad: the value stays as it was made, as for a blank cell.
    if (verdict == inspect::Cell::kOverflow || verdict == inspect::Cell::kZeroDate) return true;
    switch (type) {
      case 'N':
      case 'F':
        if (Trimmed(cell).empty()) return true;
        return Number(column, cell, value);
      case 'D':
        if (Trimmed(cell).empty()) return true;
        value.Type = Kind::kDate;
        // The digits become one number: "20240131" gives 20240131. The result is not looked at
        // because CheckCell has already judged the cell.
        std::from_chars(cell.data(), cell.data() + cell.size(), value.Int);
        return true;
      case 'L': {
        const char c = cell.empty() ? ' ' : cell.front();
        // A blank or a question mark is a logical value not set, which differs from false.
        if (c == ' ' || c == '?') return true;
        value.Type = Kind::kBool;
        value.Int = c == 'T' || c == 't' || c == 'Y' || c == 'y' ? 1 : 0;
        return true;
      }
      default:
        return Memo(cell, value);
    }
  }

  TableReader& reader_;
  const ValueOptions& options_;
  Batch& batch_;
  const uint8_t version_;
  const inspect::ByteSet undefined_{};
};

// The number of records read at once, of first up to stop, where wanted
// are wanted: those flagged otherwise may ask for another read.
int64_t ReadCount(const TableReader& reader, int64_t first, int64_t stop,
                  size_t wanted = std::numeric_limits<size_t>::max()) {
  // At 1000 bytes a record this allows 1048 records; at 100 bytes it allows 10485, and
  // kRecordsRead holds the read to 4096. A record longer than kBytesRead would give 0, and the
  // callers' loops would never advance, hence the 1.
  const int64_t by_bytes = std::max<int64_t>(1, kBytesRead / reader.RecordLength());
  return std::min<int64_t>({stop - first, static_cast<int64_t>(std::min(kRecordsRead, wanted)), by_bytes});
}

// Any flag other than the deleted one counts as a record not deleted.
bool Wanted(char flag, bool deleted) { return (flag == static_cast<char>(dbf::kDeletedFlag)) == deleted; }

}  // namespace

Batch MakeBatch(TableReader& reader, int64_t first, int64_t stop, const ValueOptions& options, size_t max_records) {
  Batch batch;
  MakeBatch(reader, first, stop, options, max_records, batch);
  return batch;
}

void MakeBatch(TableReader& reader, int64_t first, int64_t stop, const ValueOptions& options, size_t max_records,
               Batch& batch) {
  if (!reader.Refusal().empty()) throw std::logic_error("the table's records cannot be read");
  if (!options.Table.empty() && options.Table.size() != 256) {
    throw std::invalid_argument("a code page's table holds 256 characters of 16 bits");
  }
  // A batch may be used again: old results go, while the vectors keep their storage for the next
  // range.
  batch.Records.clear();
  batch.Values.clear();
  batch.Text.clear();
  batch.Bytes.clear();
  batch.Bad = {};
  const int64_t most = std::min<int64_t>(stop - first, static_cast<int64_t>(max_records));
  batch.Records.reserve(static_cast<size_t>(most));
  batch.Values.reserve(static_cast<size_t>(most) * options.Columns.size());
  BatchMaker maker(reader, options, batch);
  const auto length = static_cast<size_t>(reader.RecordLength());
  int64_t at = first;
  while (at < stop && batch.Records.size() < max_records) {
    // Only as many as are still missing: with 10 asked for and 7 found, at most 3 are read, and
    // the loop reads on if some of them are passed over.
    const int64_t count = ReadCount(reader, at, stop, max_records - batch.Records.size());
    reader.ReadRecords(at, count, batch.Read);
    for (int64_t r = 0; r < count; ++r) {
      const char* bytes = batch.Read.data() + static_cast<size_t>(r) * length;
      if (!Wanted(bytes[0], options.Deleted)) continue;
      if (!maker.Add(at + r, bytes)) {
        // The bad record itself, not the one after it: the records before it are complete in the
        // batch.
        batch.Next = at + r;
        return;
      }
      if (batch.Records.size() >= max_records) {
        batch.Next = at + r + 1;
        return;
      }
    }
    at += count;
  }
  batch.Next = at;
}

RawBatch MakeRawBatch(TableReader& reader, int64_t first, int64_t stop, bool deleted, size_t max_records) {
  if (!reader.Refusal().empty()) throw std::logic_error("the table's records cannot be read");
  RawBatch batch;
  std::string records;
  const auto length = static_cast<size_t>(reader.RecordLength());
  int64_t at = first;
  while (at < stop && batch.Records.size() < max_records) {
    // A piece never holds more records than are still missing, so the loop over it needs no check
    // against max_records.
    const int64_t count = ReadCount(reader, at, stop, max_records - batch.Records.size());
    reader.ReadRecords(at, count, records);
    for (int64_t r = 0; r < count; ++r) {
      const size_t start = static_cast<size_t>(r) * length;
      if (!Wanted(records[start], deleted)) continue;
      batch.Records.push_back(at + r);
      // Whole records end to end, flag byte included: the one at index i of Records starts at i
      // times the record length.
      batch.Bytes.append(records, start, length);
    }
    at += count;
  }
  batch.Next = at;
  return batch;
}

int64_t CountDeleted(TableReader& reader, int64_t first, int64_t stop) {
  if (!reader.Refusal().empty()) throw std::logic_error("the table's records cannot be read");
  std::string records;
  const auto length = static_cast<size_t>(reader.RecordLength());
  int64_t deleted = 0;
  for (int64_t at = first; at < stop;) {
    const int64_t count = ReadCount(reader, at, stop);
    reader.ReadRecords(at, count, records);
    // Only the flag byte, the first of each record, is looked at.
    for (int64_t r = 0; r < count; ++r) deleted += Wanted(records[static_cast<size_t>(r) * length], true) ? 1 : 0;
    at += count;
  }
  return deleted;
}

}  // namespace pycore
