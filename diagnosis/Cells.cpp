/*
 * Judges fixed-width cells by their column's type and tallies, per column, the ones that are not
 * plainly valid. CheckCell picks a rule function for a single cell, while CellChecker::Check runs
 * the same rules column by column over a block of records, following the plans its constructor
 * made. A verdict other than kValid goes to Note, which raises one counter and may keep a sample
 * of the bytes. M cells that pass their rule also have their number held against the memo range.
 * Append joins the tallies of two runs of records, the earlier run first.
 */
#include "diagnosis/Cells.h"

#include <limits>

#include "table/Format.h"

namespace inspect {
namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kOverflowFill = '*';  // what some writers fill a number that does not fit with
constexpr int kDateWidth = 8;           // YYYYMMDD

// The cast wraps bytes below '0' to large values ('/' gives 255), so one comparison covers both
// ends of the range.
bool IsDigit(uint8_t c) { return static_cast<uint8_t>(c - '0') <= 9; }

int Digit(uint8_t c) { return c - '0'; }

// The position of the first byte that is not a blank; width when none.
int SkipBlanks(const uint8_t* cell, int width) {
  int i = 0;
  while (i < width && cell[i] == kBlank) ++i;
  return i;
}

// An empty range is true, which CheckLogical needs for a cell of width 1.
bool AllAre(const uint8_t* cell, int from, int width, uint8_t value) {
  for (int i = from; i < width; ++i) {
    if (cell[i] != value) return false;
  }
  return true;
}

// What follows the digits of a number at i, where a byte stands that is no
// digit, point or blank: an exponent to the end, or zero bytes to the end
// (after an exponent too).
[[gnu::noinline]] Cell AfterDigits(const uint8_t* cell, int i, int width) {
  // The bound on i + 2 comes before the reads, so " 1.5E+" in 6 bytes, with E at 4, falls through
  // to the last line and is bad.
  if ((cell[i] == 'E' || cell[i] == 'e') && i + 2 < width && (cell[i + 1] == '+' || cell[i + 1] == '-') &&
      IsDigit(cell[i + 2])) {
    i += 3;
    while (i < width && IsDigit(cell[i])) ++i;
    if (i == width) return Cell::kExponent;
  }
  // The exponent branch falls through here only with i below width, so the read stays inside the
  // cell. "1.5E+03" and two zero bytes stops at 7 and is kNulPadded; "1E+2E+3" stops at its second
  // E and is bad.
  return cell[i] == 0 && AllAre(cell, i, width, 0) ? Cell::kNulPadded : Cell::kBad;
}

Cell CheckNumber(const uint8_t* cell, int width) {
  int i = SkipBlanks(cell, width);
  if (i == width) return Cell::kValid;
  // The fill must start at the first byte: "  ***" has i at 2 and ends as bad.
  if (i == 0 && AllAre(cell, 0, width, kOverflowFill)) return Cell::kOverflow;
  if (cell[i] == '-' || cell[i] == '+') ++i;
  bool digits = false;
  bool point = false;
  for (; i < width; ++i) {
    const uint8_t c = cell[i];
    if (IsDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == kBlank && digits && AllAre(cell, i, width, kBlank)) {
      // Blanks count as padding only when they reach the end. In "42 x" this test fails, and
      // AfterDigits then calls the blank bad.
      return Cell::kLeftAligned;
    } else {
      return digits ? AfterDigits(cell, i, width) : Cell::kBad;
    }
  }
  // A sign or a point alone gets here without a digit and is bad.
  return digits ? Cell::kValid : Cell::kBad;
}

Cell CheckDate(const uint8_t* cell, int width) {
  if (width != kDateWidth) return AllAre(cell, 0, width, kBlank) ? Cell::kValid : Cell::kBad;
  bool digits = true;
  for (int i = 0; i < kDateWidth; ++i) digits &= IsDigit(cell[i]);
  // This test must come before the sums below, as Digit gives 0 to 9 only for digit bytes.
  if (!digits) return AllAre(cell, 0, width, kBlank) ? Cell::kValid : Cell::kBad;
  const int year = Digit(cell[0]) * 1000 + Digit(cell[1]) * 100 + Digit(cell[2]) * 10 + Digit(cell[3]);
  const int month = Digit(cell[4]) * 10 + Digit(cell[5]);
  const int day = Digit(cell[6]) * 10 + Digit(cell[7]);
  // IsRealDate sets no limit on the year, so without the test for year 1 "00000101" would pass as
  // a date.
  if (year >= 1 && IsRealDate(year, month, day)) return Cell::kValid;
  return year == 0 && month == 0 && day == 0 ? Cell::kZeroDate : Cell::kBad;
}

bool IsLogicalValue(uint8_t c) {
  switch (c) {
    case 'Y':
    case 'y':
    case 'N':
    case 'n':
    case 'T':
    case 't':
    case 'F':
    case 'f':
    case '?':
    case kBlank:
      return true;
    default:
      return false;
  }
}

// Reads the first byte without a test, so width must be at least 1; CheckCell and the constructor
// keep out narrower cells.
Cell CheckLogical(const uint8_t* cell, int width) {
  return IsLogicalValue(cell[0]) && AllAre(cell, 1, width, kBlank) ? Cell::kValid : Cell::kBad;
}

// forbidden holds the zero byte and the code page's undefined bytes.
Cell CheckText(const uint8_t* cell, int width, const ByteSet& forbidden) {
  bool bad = false;
  for (int i = 0; i < width; ++i) bad |= forbidden[cell[i]];
  return bad ? Cell::kBad : Cell::kValid;
}

// Unlike in CheckNumber, blanks after the digits are bad. BlockNumber relies on this: past the
// leading blanks it takes each byte as a digit.
Cell CheckMemo(const uint8_t* cell, int width) {
  for (int i = SkipBlanks(cell, width); i < width; ++i) {
    if (!IsDigit(cell[i])) return Cell::kBad;
  }
  return Cell::kValid;
}

ByteSet Forbidden(const ByteSet& undefined) {
  ByteSet forbidden = undefined;
  forbidden[0] = true;
  return forbidden;
}

// Drops samples once the list is full, so the kept ones are the first only if records come in
// ascending order. The explicit length keeps zero bytes in the sample.
void Keep(std::vector<CellSample>& samples, int64_t record, const uint8_t* cell, int width) {
  if (samples.size() < kCellSamples) {
    samples.push_back({record, std::string(reinterpret_cast<const char*>(cell), static_cast<size_t>(width))});
  }
}

// Must not be given kValid, which the last branch would count as bad. Overflow and zero dates keep
// no sample, since the verdict already tells their bytes.
void Note(CellTally& tally, Cell verdict, int64_t record, const uint8_t* cell, int width) {
  if (verdict == Cell::kOverflow) {
    ++tally.Overflow;
  } else if (verdict == Cell::kZeroDate) {
    ++tally.ZeroDate;
  } else if (verdict == Cell::kLeftAligned) {
    ++tally.LeftAligned;
    Keep(tally.FirstLeftAligned, record, cell, width);
  } else if (verdict == Cell::kExponent) {
    ++tally.Exponent;
    Keep(tally.FirstExponent, record, cell, width);
  } else if (verdict == Cell::kNulPadded) {
    ++tally.NulPadded;
    Keep(tally.FirstNulPadded, record, cell, width);
  } else {
    ++tally.Bad;
    Keep(tally.FirstBad, record, cell, width);
  }
}

void KeepFirst(std::vector<CellSample>& samples, const std::vector<CellSample>& later) {
  for (const CellSample& sample : later) {
    if (samples.size() == kCellSamples) return;
    samples.push_back(sample);
  }
}

}  // namespace

// The order of the arguments decides which samples survive: with 2 in tally and 3 in later, only
// the first of later is added. Checked stays as tally has it.
void Append(CellTally& tally, const CellTally& later) {
  tally.Bad += later.Bad;
  KeepFirst(tally.FirstBad, later.FirstBad);
  tally.Overflow += later.Overflow;
  tally.ZeroDate += later.ZeroDate;
  tally.LeftAligned += later.LeftAligned;
  KeepFirst(tally.FirstLeftAligned, later.FirstLeftAligned);
  tally.Exponent += later.Exponent;
  KeepFirst(tally.FirstExponent, later.FirstExponent);
  tally.NulPadded += later.NulPadded;
  KeepFirst(tally.FirstNulPadded, later.FirstNulPadded);
  tally.OutsideMemo += later.OutsideMemo;
  KeepFirst(tally.FirstOutsideMemo, later.FirstOutsideMemo);
}

bool IsRealDate(int year, int month, int day) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays.
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// Keep this in step with the switches in CheckCell and Check: Check sends a type it has no case
// for to ScanMemo.
bool IsCheckedType(uint8_t type) {
  switch (type) {
    case 'N':
    case 'F':
    case 'D':
    case 'L':
    case dbf::kCharacterType:
    case 'M':
      return true;
    default:
      return false;
  }
}

Cell CheckCell(uint8_t type, const uint8_t* cell, int width, const ByteSet& undefined) {
  if (width <= 0) return Cell::kValid;
  switch (type) {
    case 'N':
    case 'F':
      return CheckNumber(cell, width);
    case 'D':
      return CheckDate(cell, width);
    case 'L':
      return CheckLogical(cell, width);
    case dbf::kCharacterType:
      return CheckText(cell, width, Forbidden(undefined));
    case 'M':
      return CheckMemo(cell, width);
    default:
      return Cell::kValid;
  }
}

bool BlankNulPadding(uint8_t type, uint8_t* cell, int width) {
  if ((type != 'N' && type != 'F') || width <= 0 || CheckNumber(cell, width) != Cell::kNulPadded) return false;
  // The verdict guarantees a digit or point before the zero bytes, where the walk back stops. The
  // cell then reads as kLeftAligned.
  for (int i = width - 1; i >= 0 && cell[i] == 0; --i) cell[i] = kBlank;
  return true;
}

uint64_t BlockNumber(const uint8_t* cell, int width) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t block = 0;
  for (int i = SkipBlanks(cell, width); i < width; ++i) {
    const auto digit = static_cast<uint64_t>(Digit(cell[i]));
    // The test is turned round so that nothing wraps. With 1844674407370955161 so far, a next
    // digit 5 just fits, while 6 lowers the limit to 1844674407370955160 and returns kMax.
    if (block > (kMax - digit) / 10) return kMax;
    block = block * 10 + digit;
  }
  return block;
}

CellChecker::CellChecker(const std::vector<CellColumn>& columns, int64_t record_length, int code_page,
                         const BlockRange* memo_blocks)
    : record_length_(record_length),
      forbidden_(Forbidden(UndefinedBytes(code_page))),
      check_memo_(memo_blocks != nullptr),
      memo_blocks_(memo_blocks != nullptr ? *memo_blocks : BlockRange{}),
      tallies_(columns.size()) {
  plans_.reserve(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    const CellColumn& column = columns[c];
    // Offset 0 is the flag. In a record of 10 bytes, 3 bytes at 6 end at 9 and fit; 8 bytes at 9
    // would end at 17, so that column gets no plan and its Checked stays false.
    const bool inside = column.Offset >= 1 && column.Width > 0 && column.Offset + column.Width <= record_length;
    if (!IsCheckedType(column.Type) || !inside) continue;
    tallies_[c].Checked = true;
    plans_.push_back({column.Type, column.Width, column.Offset, c});
  }
}

template <typename Rule>
void CellChecker::Scan(const Plan& plan, const uint8_t* records, int64_t count, int64_t first, Rule rule) {
  CellTally& tally = tallies_[plan.Column];
  const int width = plan.Width;
  const uint8_t* record = records;
  for (int64_t r = 0; r < count; ++r, record += record_length_) {
    // Skipped records still advance r, so sample numbers are positions among all records, not
    // among live ones.
    if (record[0] != dbf::kLiveFlag) continue;
    const uint8_t* cell = record + plan.Offset;
    const Cell verdict = rule(cell, width);
    if (verdict != Cell::kValid) [[unlikely]] {
      Note(tally, verdict, first + r, cell, width);
    }
  }
}

void CellChecker::ScanMemo(const Plan& plan, const uint8_t* records, int64_t count, int64_t first) {
  CellTally& tally = tallies_[plan.Column];
  const int width = plan.Width;
  const uint8_t* record = records;
  for (int64_t r = 0; r < count; ++r, record += record_length_) {
    if (record[0] != dbf::kLiveFlag) continue;
    const uint8_t* cell = record + plan.Offset;
    if (CheckMemo(cell, width) != Cell::kValid) {
      Note(tally, Cell::kBad, first + r, cell, width);
      // A bad cell must not reach BlockNumber, which expects digits only.
      continue;
    }
    const uint64_t block = BlockNumber(cell, width);
    if (check_memo_ && block != 0 && !memo_blocks_.Holds(block)) {
      ++tally.OutsideMemo;
      Keep(tally.FirstOutsideMemo, first + r, cell, width);
    }
  }
}

// Needs a stride above 0, which Check tests. With stride 10 and first 15, skip is (10 - 4) % 10 =
// 6, which is record 21; with first 21 the outer remainder turns 10 into 0. A sampled record that
// is not live is passed over, not replaced.
void CellChecker::CountTextOf(const Plan& plan, const uint8_t* records, int64_t count, int64_t first) {
  // The first record of this piece whose number less 1 is a multiple of
  // the stride.
  const int64_t skip = (text_stride_ - (first - 1) % text_stride_) % text_stride_;
  for (int64_t r = skip; r < count; r += text_stride_) {
    const uint8_t* record = records + r * record_length_;
    if (record[0] == dbf::kLiveFlag) text_.AddCell(record + plan.Offset, plan.Width);
  }
}

// Tallies build up over calls, so pieces should come in record order, each first following on from
// the piece before.
void CellChecker::Check(const uint8_t* records, int64_t count, int64_t first) {
  // Column by column, so that each loop runs one rule over the records.
  for (const Plan& plan : plans_) {
    switch (plan.Type) {
      case 'N':
      case 'F':
        Scan(plan, records, count, first, CheckNumber);
        break;
      case 'D':
        Scan(plan, records, count, first, CheckDate);
        break;
      case 'L':
        Scan(plan, records, count, first, CheckLogical);
        break;
      case dbf::kCharacterType:
        Scan(plan, records, count, first,
             [this](const uint8_t* cell, int width) { return CheckText(cell, width, forbidden_); });
        if (text_stride_ > 0) CountTextOf(plan, records, count, first);
        break;
      // Only M gets here, since the constructor makes plans for no type outside IsCheckedType.
      default:
        ScanMemo(plan, records, count, first);
        break;
    }
  }
}

}  // namespace inspect
