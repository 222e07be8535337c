// The cells of a batch of records turned into plain values, ready to
// become Python objects: numbers parsed, dates split, text decoded by a
// single-byte code page's table, memos read. Nothing here touches Python,
// so a batch is made without holding the interpreter's lock.

#ifndef ZENTROVA_PYTHON_CORE_CELLVALUES_H_
#define ZENTROVA_PYTHON_CORE_CELLVALUES_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "python/core/TableReader.h"

namespace pycore {

// What a cell becomes.
enum class Kind : uint8_t {
  kNone,     // a blank cell, or a bad one where bad cells become None
  kInt,      // Int
  kIntText,  // an integer too large for 64 bits: Bytes holds its digits
  kFloat,    // Float
  kNumber,   // Bytes holds the number's text, for a Decimal
  kBool,     // Int is 0 or 1
  kDate,     // Int is YYYYMMDD
  kText,     // Text holds its characters
  kEncoded,  // Bytes holds text still to be decoded by a codec
  kBytes,    // Bytes as they are: raw cells, binary memos, bad cells kept
};

struct Value {
  Kind Type = Kind::kNone;
  int64_t Int = 0;
  double Float = 0;
  size_t Start = 0;  // into the batch's Text or Bytes
  size_t Size = 0;
  char16_t Widest = 0;  // the widest character of a kText value
};

// What to do with a cell that does not fit its column's type.
enum class BadCells {
  kStop,  // end the batch before its record and report it
  kNone,  // None; a character the code page lacks becomes U+FFFD
  kRaw,   // the cell's bytes
};

struct ValueOptions {
  std::vector<size_t> Columns;  // the columns wanted, by index
  bool Decimal = false;         // N and F as their text, for a Decimal
  bool Deleted = false;         // the records marked deleted instead of the others
  BadCells Bad = BadCells::kStop;
  // The code page's characters by byte, U+FFFE for a byte it lacks; empty
  // when text is decoded by a codec later (kEncoded).
  std::u16string Table;
};

// The first bad cell of a batch made with BadCells::kStop.
struct BadCell {
  int64_t Record = -1;  // from 0; -1 when there was none
  size_t Column = 0;    // index among the table's columns
  std::string Bytes;
  bool Memo = false;  // a memo that could not be read: Bytes holds why
};

struct Batch {
  std::vector<int64_t> Records;  // the records taken, from 0
  std::vector<Value> Values;     // Columns.size() per record taken
  std::u16string Text;
  std::string Bytes;
  BadCell Bad;
  int64_t Next = 0;  // the record after the last one looked at
  std::string Read;  // the records last read from the file
};

// Makes the values of records first up to stop (from 0) of reader, as
// options say, taking at most max_records records; a bad cell stops the
// batch before its record. Throws what TableReader throws, and
// std::logic_error for a table whose records cannot be read. The second
// form makes it in batch, whose memory it uses again: a batch made after
// another in the same memory finds it in the processor's cache, where
// fresh memory is pages taken from the system each time.
Batch MakeBatch(TableReader& reader, int64_t first, int64_t stop, const ValueOptions& options, size_t max_records);
void MakeBatch(TableReader& reader, int64_t first, int64_t stop, const ValueOptions& options, size_t max_records,
               Batch& batch);

// The records wanted whole, for their cells' bytes as they are.
struct RawBatch {
  std::vector<int64_t> Records;  // the records taken, from 0
  std::string Bytes;             // their bytes, one after the other
  int64_t Next = 0;              // the record after the last one looked at
};

// Takes at most max_records records of first up to stop, the deleted ones
// or the others as deleted says. Throws as MakeBatch does.
RawBatch MakeRawBatch(TableReader& reader, int64_t first, int64_t stop, bool deleted, size_t max_records);

// The number of records between first and stop flagged deleted.
int64_t CountDeleted(TableReader& reader, int64_t first, int64_t stop);

}  // namespace pycore

#endif  // ZENTROVA_PYTHON_CORE_CELLVALUES_H_
