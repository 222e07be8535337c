// The check of every cell against its column's type: numbers, dates,
// logicals, text and memo block numbers, by the rules at CheckCell. A
// CellChecker is fed the record area a piece at a time and keeps, per
// column, the count of bad cells and the first few of them.

#ifndef ZENTROVA_DIAGNOSIS_CELLS_H_
#define ZENTROVA_DIAGNOSIS_CELLS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "diagnosis/Memo.h"
#include "diagnosis/TextBytes.h"
#include "diagnosis/UndefinedBytes.h"

namespace inspect {

enum class Cell : uint8_t {
  kValid,
  kBad,
  kOverflow,     // N or F filled with '*': a number that did not fit, as some writers leave it
  kLeftAligned,  // N or F: a sound number followed by blanks, which common readers read as the number
  kZeroDate,     // D: 00000000, an empty date as some writers leave it
  kExponent,     // N or F: a number in exponent notation, as GIS writers write them
  kNulPadded,    // N or F: a sound number followed by zero bytes, which some readers fail on
};

// The verdict on one cell of width bytes in a column of type:
// - N, F: all blanks; or blanks, then an optional sign, then digits with at
//   most one decimal point, at least one digit, ending at the last byte.
//   Such a number followed by blanks is kLeftAligned; all '*' is
//   kOverflow. Such digits then E or e, a sign and at least one digit,
//   ending at the last byte, are kExponent. Either number followed by zero
//   bytes to the end is kNulPadded. The decimal count is not held against
//   the point's position.
// - D: all blanks, or YYYYMMDD of a real date, years 0001 to 9999 (so
//   00000000, an empty date as some writers write it, is kZeroDate); a
//   width other than 8 holds only blanks.
// - L: one of YyNnTtFf? or a blank, then blanks.
// - C: no zero byte and no byte of undefined.
// - M: all blanks, or blanks then digits to the last byte.
// Cells of other types, and of width 0, are valid.
Cell CheckCell(uint8_t type, const uint8_t* cell, int width, const ByteSet& undefined);

// Turns the zero bytes after the number of a kNulPadded N or F cell into
// blanks; leaves every other cell as it is. True when it changed the cell.
bool BlankNulPadding(uint8_t type, uint8_t* cell, int width);

// True when day, month and year form a date of the Gregorian calendar.
bool IsRealDate(int year, int month, int day);

// True for the types CheckCell looks into.
bool IsCheckedType(uint8_t type);

// The block number an M cell holds, CheckCell having found it valid: 0 for
// a blank cell, UINT64_MAX for one too large for 64 bits.
uint64_t BlockNumber(const uint8_t* cell, int width);

// A column as the checker takes it.
struct CellColumn {
  uint8_t Type = 0;
  int Width = 0;
  int64_t Offset = 0;  // of the first byte within the record, the flag at 0
};

// One cell kept as an example.
struct CellSample {
  int64_t Record = 0;  // from 1
  std::string Bytes;   // the cell's bytes as they are in the file
};

// How many samples of each kind a column keeps.
constexpr size_t kCellSamples = 3;

struct CellTally {
  // False when the column's cells were not looked at: a type not checked,
  // or a column that does not lie inside the record.
  bool Checked = false;
  int64_t Bad = 0;
  std::vector<CellSample> FirstBad;  // the first kCellSamples bad cells
  int64_t Overflow = 0;              // cells of '*', not counted as bad
  int64_t ZeroDate = 0;              // dates of 00000000, not counted as bad
  int64_t LeftAligned = 0;           // numbers followed by blanks, not counted as bad
  std::vector<CellSample> FirstLeftAligned;
  int64_t Exponent = 0;  // numbers in exponent notation, not counted as bad
  std::vector<CellSample> FirstExponent;
  int64_t NulPadded = 0;  // numbers followed by zero bytes, not counted as bad
  std::vector<CellSample> FirstNulPadded;
  // M cells whose block number, not 0, lies outside the memo file; counted
  // only when the checker was given the memo file's blocks.
  int64_t OutsideMemo = 0;
  std::vector<CellSample> FirstOutsideMemo;
};

// Adds to tally, of some records, the tally of the records that follow
// them: the counts add up and the samples are the first of both.
void Append(CellTally& tally, const CellTally& later);

class CellChecker {
 public:
  // Checks records of record_length bytes (the flag included) laid out as
  // columns say, the text cells against code_page (0: none declared; see
  // UndefinedBytes). With memo_blocks, the block number of each M cell,
  // when it is not 0, must lie in that range.
  CellChecker(const std::vector<CellColumn>& columns, int64_t record_length, int code_page,
              const BlockRange* memo_blocks = nullptr);

  // From now on also counts, into Text(), the bytes of the C cells of the
  // live records whose number (from 1) less 1 is a multiple of stride
  // (TextSampleStride), so that the weighing of the code page costs the
  // same for a table of any size. stride must be at least 1.
  void CountTextEvery(int64_t stride) { text_stride_ = stride; }

  // Checks the cells of the live records (flag ' ') among count whole
  // records at records, the first of them record number first (from 1).
  void Check(const uint8_t* records, int64_t count, int64_t first);

  // One tally per column, in the order of the columns.
  const std::vector<CellTally>& Tallies() const { return tallies_; }

  // The tallies of a checker that is done with.
  std::vector<CellTally> TakeTallies() && { return std::move(tallies_); }

  // The text's bytes counted, when CountTextEvery was called.
  TextTally& Text() { return text_; }

 private:
  struct Plan {
    uint8_t Type;
    int Width;
    int64_t Offset;
    size_t Column;
  };

  template <typename Rule>
  void Scan(const Plan& plan, const uint8_t* records, int64_t count, int64_t first, Rule rule);
  void ScanMemo(const Plan& plan, const uint8_t* records, int64_t count, int64_t first);
  void CountTextOf(const Plan& plan, const uint8_t* records, int64_t count, int64_t first);

  int64_t record_length_;
  ByteSet forbidden_;  // the zero byte and the code page's undefined bytes
  bool check_memo_;
  BlockRange memo_blocks_;
  std::vector<Plan> plans_;
  std::vector<CellTally> tallies_;
  int64_t text_stride_ = 0;  // 0: the text is not counted
  TextTally text_;
};

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_CELLS_H_
