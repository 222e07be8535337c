// The check of each cell against its column's type, one cell at a time and
// over records fed in pieces.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/Cells.h"
#include "diagnosis/UndefinedBytes.h"

namespace {

using inspect::Cell;
using inspect::CellChecker;
using inspect::CellColumn;
using inspect::CellTally;

// The pointer is good only while the string lives and is not changed.
const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// The width is the string's size, so zero bytes count as part of the cell when the string was
// built with a length. Code page 0 has no undefined bytes, which leaves the zero byte as the only
// one forbidden in text.
Cell Verdict(char type, const std::string& cell, int code_page = 0) {
  return inspect::CheckCell(static_cast<uint8_t>(type), Data(cell), static_cast<int>(cell.size()),
                            inspect::UndefinedBytes(code_page));
}

struct CellCase {
  const char* name;
  char type;
  // A string rather than a char pointer, because some cells hold zero bytes; those rows pass the
  // length, as a bare literal would end at its first zero byte.
  std::string cell;
  Cell verdict;
  // Last and with a default, so that only rows that depend on a code page name one.
  int code_page = 0;
};

// Many rows are near misses of one another, so a rule that is loosened or tightened by one step
// fails at a named row. For example, "42   " is left-aligned but "42 x" is bad, and 29 February
// passes in 2000 but not in 1900, which tells the rule for 400 years from the one for 100.
TEST(CellsTest, EachTypesValidAndBadForms) {
  // Where a digit follows a zero byte the literal is split in two, since "\03" written in one
  // piece would be a single octal escape and the cell would lose a byte.
  const CellCase cases[] = {
      // Numbers.
      {"a number right-aligned", 'N', "   42", Cell::kValid},
      {"a number filling the width", 'N', "12345", Cell::kValid},
      {"a negative fraction", 'N', "  -3.25", Cell::kValid},
      {"a plus sign", 'N', " +7", Cell::kValid},
      {"a point first", 'N', "  .5", Cell::kValid},
      {"a point last", 'N', "  5.", Cell::kValid},
      {"a blank number", 'N', "     ", Cell::kValid},
      {"a float", 'F', "  1.500", Cell::kValid},
      {"letters in a number", 'N', "x7?", Cell::kBad},
      {"a number followed by blanks", 'N', "42   ", Cell::kLeftAligned},
      {"a number between blanks", 'F', " -4.5  ", Cell::kLeftAligned},
      {"a sign followed by blanks", 'N', "-   ", Cell::kBad},
      {"a number, a blank and a letter", 'N', "42 x", Cell::kBad},
      {"a blank inside a number", 'N', " 4 2", Cell::kBad},
      {"a blank after the sign", 'N', " - 2", Cell::kBad},
      {"two points", 'N', " 1.2.3", Cell::kBad},
      {"a sign alone", 'N', "    -", Cell::kBad},
      {"a point alone", 'N', "    .", Cell::kBad},
      {"a sign after the digits", 'N', "  12-", Cell::kBad},
      {"two signs", 'N', " --1", Cell::kBad},
      // Exponent notation, as GIS writers write numbers.
      {"an exponent", 'F', "1.5E+03", Cell::kExponent},
      {"a small number with an exponent", 'F', "1.111049E-01", Cell::kExponent},
      {"a long mantissa", 'N', "1.42948681360561E+03", Cell::kExponent},
      {"a lower-case e, three digits, right-aligned", 'N', " 3.30470010332e+005", Cell::kExponent},
      {"a negative mantissa without a point", 'N', " -15E-2", Cell::kExponent},
      {"an exponent without a sign", 'F', " 1.5E03", Cell::kBad},
      {"an exponent without digits", 'F', " 1.5E+", Cell::kBad},
      {"an exponent alone", 'F', "  E+03", Cell::kBad},
      {"an exponent without a mantissa's digits", 'F', " -.E+03", Cell::kBad},
      {"an exponent followed by blanks", 'F', "1.5E+03 ", Cell::kBad},
      {"two exponents", 'F', "1E+2E+3", Cell::kBad},
      {"a point in the exponent", 'F', "1.5E+0.3", Cell::kBad},
      // Zero bytes after a number, as a database framework pads them.
      {"a number padded with zero bytes", 'N', std::string("12\0\0\0\0", 6), Cell::kNulPadded},
      {"a fraction padded with one zero byte", 'N', std::string("72527513755.000\0", 16), Cell::kNulPadded},
      {"an exponent padded with zero bytes", 'F', std::string("1.5E+03\0\0", 9), Cell::kNulPadded},
      {"blanks, a number, zero bytes", 'N', std::string(" -4\0\0", 5), Cell::kNulPadded},
      {"a number, a blank, zero bytes", 'N', std::string("12 \0\0", 5), Cell::kBad},
      {"a number, zero bytes, a digit", 'N',
       std::string("12\0\0"
                   "3",
                   5),
       Cell::kBad},
      {"a sign padded with zero bytes", 'N', std::string("-\0\0", 3), Cell::kBad},
      {"a zero byte in a number", 'N',
       std::string("  \0"
                   "4",
                   4),
       Cell::kBad},
      {"zero bytes for a number", 'N', std::string(5, '\0'), Cell::kBad},
      {"asterisks of an overflow", 'N', "*****", Cell::kOverflow},
      {"asterisks in a float", 'F', "****", Cell::kOverflow},
      {"asterisks after blanks", 'N', "  ***", Cell::kBad},
      {"a number with an asterisk", 'N', " 1*", Cell::kBad},
      // Dates.
      {"a date", 'D', "20240131", Cell::kValid},
      {"a blank date", 'D', "        ", Cell::kValid},
      {"29 February of a leap year", 'D', "20240229", Cell::kValid},
      {"29 February of 2000", 'D', "20000229", Cell::kValid},
      {"29 February of a common year", 'D', "20230229", Cell::kBad},
      {"29 February of 1900", 'D', "19000229", Cell::kBad},
      {"30 February", 'D', "20240230", Cell::kBad},
      {"31 April", 'D', "20240431", Cell::kBad},
      {"31 December", 'D', "99991231", Cell::kValid},
      {"the first day of year 1", 'D', "00010101", Cell::kValid},
      {"all zeros", 'D', "00000000", Cell::kZeroDate},
      {"zeros but one", 'D', "00000001", Cell::kBad},
      {"year 0", 'D', "00000101", Cell::kBad},
      {"month 13", 'D', "20241301", Cell::kBad},
      {"month 0", 'D', "20240001", Cell::kBad},
      {"day 0", 'D', "20240100", Cell::kBad},
      {"day 32", 'D', "20240132", Cell::kBad},
      {"a date with dashes", 'D', "2024-1-1", Cell::kBad},
      {"a date with a blank", 'D', "2024 101", Cell::kBad},
      {"zero bytes for a date", 'D', std::string(8, '\0'), Cell::kBad},
      {"a date column of width 10, blank", 'D', "          ", Cell::kValid},
      {"a date column of width 10", 'D', "2024013100", Cell::kBad},
      // Logicals.
      {"T", 'L', "T", Cell::kValid},
      {"f", 'L', "f", Cell::kValid},
      {"y", 'L', "y", Cell::kValid},
      {"N", 'L', "N", Cell::kValid},
      {"a question mark", 'L', "?", Cell::kValid},
      {"a blank logical", 'L', " ", Cell::kValid},
      {"a digit as a logical", 'L', "1", Cell::kBad},
      {"X", 'L', "X", Cell::kBad},
      {"a zero byte as a logical", 'L', std::string(1, '\0'), Cell::kBad},
      {"a wide logical", 'L', "T  ", Cell::kValid},
      {"a wide logical with two letters", 'L', "TF ", Cell::kBad},
      // Text.
      {"text", 'C', "Ann  ", Cell::kValid},
      {"text of every other byte", 'C', "\x01\x7F\x80\x98\xFF", Cell::kValid},
      {"a zero byte in text", 'C', std::string("Ann\0 ", 5), Cell::kBad},
      {"0x98 in code page 1251", 'C', "ab\x98", Cell::kBad, 1251},
      {"Cyrillic in code page 1251", 'C', "\xC0\xFF\x97\x99", Cell::kValid, 1251},
      {"0x98 in code page 866", 'C', "ab\x98", Cell::kValid, 866},
      {"0x81 in code page 1252", 'C', "\x81", Cell::kBad, 1252},
      {"0xD2 in code page 1253", 'C', "\xD2", Cell::kBad, 1253},
      {"0x9E in code page 1254", 'C', "\x9E", Cell::kBad, 1254},
      {"0x83 in code page 1250", 'C', "\x83", Cell::kBad, 1250},
      {"0x83 in code page 1252", 'C', "\x83", Cell::kValid, 1252},
      {"0x81 in an unknown code page", 'C', "\x81", Cell::kValid, 12345},
      // Memo block numbers.
      {"a block number", 'M', "        12", Cell::kValid},
      {"a blank memo", 'M', "          ", Cell::kValid},
      {"a block number of ten digits", 'M', "0000000012", Cell::kValid},
      {"a block number followed by blanks", 'M', "12        ", Cell::kBad},
      {"a negative block number", 'M', "       -12", Cell::kBad},
      {"letters for a block number", 'M', "      abcd", Cell::kBad},
      // Types not checked.
      {"a binary integer", 'I', std::string("\0\xFF\x01\x02", 4), Cell::kValid},
      {"an unknown type", 'X', "x7?", Cell::kValid},
  };
  // EXPECT lets the loop go on after a failure, so one run names each row that differs.
  for (const CellCase& c : cases) EXPECT_EQ(c.verdict, Verdict(c.type, c.cell, c.code_page)) << c.name;
}

// Compares the whole set for each code page, so a byte too many fails as surely as a byte missing.
// The zero byte is in none of the lists: Forbidden adds it later, whatever the code page.
TEST(CellsTest, UndefinedBytesOfEachCodePage) {
  struct Case {
    int code_page;
    // In ascending order, because found is filled from 0 upwards and the vectors are compared
    // element by element.
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {0, {}},
      {437, {}},
      {866, {}},
      {1250, {0x81, 0x83, 0x88, 0x90, 0x98}},
      {1251, {0x98}},
      {1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
      {1253, {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF}},
      {1254, {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}},
  };
  for (const Case& c : cases) {
    const inspect::ByteSet set = inspect::UndefinedBytes(c.code_page);
    std::vector<int> found;
    // An int counter, as a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
      if (set[static_cast<size_t>(b)]) found.push_back(b);
    }
    EXPECT_EQ(c.bytes, found) << "code page " << c.code_page;
  }
}

// Covers the step from the largest number that fits to the first that does not.
// 18446744073709551615 is UINT64_MAX itself, and one more gives the same value because BlockNumber
// stops there instead of wrapping to 0.
TEST(CellsTest, BlockNumbers) {
  struct Case {
    std::string cell;
    uint64_t block;
  };
  // The blank cell gives 0 because no byte is left after the blanks. The row of nines returns at
  // its twentieth digit, without reading the rest.
  const Case cases[] = {
      {"          ", 0},
      {"         7", 7},
      {"0000004096", 4096},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", UINT64_MAX},
      {"99999999999999999999999", UINT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.block, inspect::BlockNumber(Data(c.cell), static_cast<int>(c.cell.size()))) << c.cell;
  }
}

// Records of a flag, NAME C 4, AGE N 3, BORN D 8, OK L 1: 17 bytes.
const std::vector<CellColumn> kColumns = {{'C', 4, 1}, {'N', 3, 5}, {'D', 8, 8}, {'L', 1, 16}};
// The flag and the widths 4, 3, 8 and 1 add up to 17, and the last column ends exactly there.
// Change it together with kColumns: if it were smaller, the checker would leave the last column
// unchecked.
constexpr int64_t kRecordLength = 17;

// Joins the records with nothing between them, as the checker steps from one to the next by the
// record length alone.
std::string Records(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) {
    // A row of the wrong length would shift every record after it, so it is reported here by its
    // text. ASSERT would not compile in a function that returns a value.
    EXPECT_EQ(static_cast<size_t>(kRecordLength), r.size()) << r;
    bytes += r;
  }
  return bytes;
}

// Of the ten records, 3 and 5 are not live, and their bad ages, zero dates and bad logicals must
// not show in any tally. They still take up a number, which the expected sample records depend on.
TEST(CellsTest, TalliesCountBadCellsAndKeepTheFirstThree) {
  // The bad ages are in records 2, 6, 8 and 10, one more than a column keeps as samples. Record 7
  // gives its name an explicit length to carry a zero byte through.
  const std::string bytes = Records({
      std::string(" Ann ") + " 42" + "20240229" + "T",
      std::string(" Bob ") + " x7" + "20241301" + "X",
      std::string("*Cid ") + " x7" + "00000000" + "X",  // deleted: not checked
      std::string(" Dan ") + "***" + "        " + "?",
      std::string("?Eve ") + " x7" + "00000000" + "X",  // an odd flag: not a live record
      std::string(" Fay ") + "1- " + "19990231" + " ",
      std::string(" G\0y ", 5) + "  7" + "        " + "F",
      std::string(" Hal ") + "4 2" + "00000000" + "Y",
      std::string(" Ivy ") + "7  " + "20231231" + "n",
      std::string(" Jon ") + "  ." + "20230229" + "y",
  });
  // The first piece ends inside the run of bad ages.
  CellChecker checker(kColumns, kRecordLength, 0);
  const auto* data = Data(bytes);
  checker.Check(data, 4, 1);
  // Starts 4 records on in the bytes and at record number 5, so both the counts and the list of
  // samples go on from the first call.
  checker.Check(data + 4 * kRecordLength, 6, 5);

  const std::vector<CellTally>& t = checker.Tallies();
  ASSERT_EQ(4u, t.size());
  for (const CellTally& tally : t) EXPECT_TRUE(tally.Checked);
  EXPECT_EQ(1, t[0].Bad);
  ASSERT_EQ(1u, t[0].FirstBad.size());
  // The third record of the second piece: 5 + 2, so this fails if first is left out of the sum.
  EXPECT_EQ(7, t[0].FirstBad[0].Record);
  EXPECT_EQ(std::string("G\0y ", 4), t[0].FirstBad[0].Bytes);

  // Records 2, 6, 8 and 10. The "***" of record 4 and the "7  " of record 9 are counted apart and
  // not as bad.
  EXPECT_EQ(4, t[1].Bad);
  EXPECT_EQ(1, t[1].Overflow);
  EXPECT_EQ(1, t[1].LeftAligned);
  ASSERT_EQ(1u, t[1].FirstLeftAligned.size());
  EXPECT_EQ(9, t[1].FirstLeftAligned[0].Record);
  // Record 10, whose age is a point alone, is counted above but finds the list full.
  ASSERT_EQ(3u, t[1].FirstBad.size());
  EXPECT_EQ(2, t[1].FirstBad[0].Record);
  EXPECT_EQ(" x7", t[1].FirstBad[0].Bytes);
  EXPECT_EQ(6, t[1].FirstBad[1].Record);
  EXPECT_EQ(8, t[1].FirstBad[2].Record);
  EXPECT_EQ("4 2", t[1].FirstBad[2].Bytes);

  // Month 13 in record 2, 31 February 1999 in record 6 and 29 February 2023 in record 10.
  EXPECT_EQ(3, t[2].Bad);
  ASSERT_EQ(3u, t[2].FirstBad.size());
  EXPECT_EQ(2, t[2].FirstBad[0].Record);
  EXPECT_EQ("20241301", t[2].FirstBad[0].Bytes);
  EXPECT_EQ(6, t[2].FirstBad[1].Record);
  EXPECT_EQ(10, t[2].FirstBad[2].Record);
  // Record 8 only; records 3 and 5 hold the same zeros but are not live.
  EXPECT_EQ(1, t[2].ZeroDate);

  EXPECT_EQ(1, t[3].Bad);
  ASSERT_EQ(1u, t[3].FirstBad.size());
  EXPECT_EQ(2, t[3].FirstBad[0].Record);
  EXPECT_EQ("X", t[3].FirstBad[0].Bytes);
}

// Pairs cells that must change with ones that must stay byte for byte, among them bad numbers that
// end in zero bytes and other types that do.
TEST(CellsTest, OnlyTheZeroBytesAfterANumberBecomeBlanks) {
  struct Case {
    char type;
    std::string cell;
    std::string after;  // the cell as it is left
  };
  // In the third row a digit follows the first zero byte, so the verdict is kBad and even the zero
  // byte at the end stays.
  const Case cases[] = {
      {'N', std::string("12\0\0\0", 5), "12   "},
      {'F', std::string(" 1.5E+03\0", 9), " 1.5E+03 "},
      {'N',
       std::string("1\0"
                   "2\0",
                   4),
       std::string("1\0"
                   "2\0",
                   4)},                                   // a bad cell
      {'N', std::string(4, '\0'), std::string(4, '\0')},  // no number before the zeros
      {'N', "  42", "  42"},
      {'C', std::string("ab\0", 3), std::string("ab\0", 3)},  // text keeps its zero bytes
      {'D', std::string("2024\0\0\0\0", 8), std::string("2024\0\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    // A copy, because the function writes into the cell and the row is still needed for the
    // comparison.
    std::string cell = c.cell;
    const bool changed = inspect::BlankNulPadding(static_cast<uint8_t>(c.type), reinterpret_cast<uint8_t*>(cell.data()),
                                                  static_cast<int>(cell.size()));
    EXPECT_EQ(c.after, cell) << c.type << " " << c.cell.size();
    // The expected result is derived from the row: true exactly when its two strings differ. A
    // change that is not reported fails, and so does a report without a change.
    EXPECT_EQ(c.after != c.cell, changed) << c.type << " " << c.cell.size();
  }
}

// Feeds the same bytes to three checkers that differ only in code page. Byte 0x98 is undefined in
// 1251 alone of the three, so only there does the name count as bad.
TEST(CellsTest, TheDeclaredCodePageDecidesOverText) {
  // The literal is split after \x98 because a hex escape takes in all hex digits that follow, and
  // a and b are such digits.
  const std::string bytes = Records({std::string(" \x98"
                                                 "ab ") +
                                     " 42" + "20240229" + "T"});
  const struct {
    int code_page;
    int64_t bad;
  } cases[] = {{0, 0}, {866, 0}, {1251, 1}};
  for (const auto& c : cases) {
    // A new checker for each row, since the code page is fixed at construction and the tallies
    // would add up.
    CellChecker checker(kColumns, kRecordLength, c.code_page);
    checker.Check(Data(bytes), 1, 1);
    EXPECT_EQ(c.bad, checker.Tallies()[0].Bad) << c.code_page;
  }
}

// Columns without a plan still have a tally, so positions in Tallies() match the columns given.
// Checked is what tells a count of 0 in a column that was read from one in a column that was not.
TEST(CellsTest, ColumnsThatCannotBeCheckedAreSaidSo) {
  // A record of 10 bytes: the last column reaches past it.
  const std::vector<CellColumn> columns = {{'N', 3, 1}, {'B', 2, 4}, {'C', 0, 6}, {'N', 3, 6}, {'D', 8, 9}};
  // The flag, then "x7?" at 1, "BB" at 4, "123" at 6 and one more byte at 9. The date at 9 would
  // need bytes up to 16.
  const std::string bytes = " x7?BB1230";
  CellChecker checker(columns, 10, 0);
  checker.Check(Data(bytes), 1, 1);
  const std::vector<CellTally>& t = checker.Tallies();
  ASSERT_EQ(5u, t.size());
  EXPECT_TRUE(t[0].Checked);
  EXPECT_EQ(1, t[0].Bad);
  EXPECT_FALSE(t[1].Checked) << "binary";
  EXPECT_FALSE(t[2].Checked) << "width 0";
  EXPECT_TRUE(t[3].Checked);
  // The fourth column is only the second plan, so this also shows that verdicts go to the tally by
  // column index and not by plan index.
  EXPECT_EQ(0, t[3].Bad);
  EXPECT_FALSE(t[4].Checked) << "past the record";
  EXPECT_EQ(0, t[4].Bad);
}

// Runs the same eight records with and without a memo range, to show that the form of the cell is
// judged either way and the range only when one is given.
TEST(CellsTest, MemoBlockNumbersAgainstTheMemoFile) {
  // A flag and one M column of width 10.
  const std::vector<CellColumn> columns = {{'M', 10, 1}};
  std::string bytes;
  for (const char* cell : {"         1", "          ", "         0", "         4", "         5", "0000000009",
                           "        x1", "9999999999"}) {
    // The blank in front is the live flag, which makes each record 11 bytes.
    bytes += std::string(" ") + cell;
  }
  // Block 4 is expected inside and block 5 outside, so the second number is the end and not the
  // last block.
  const inspect::BlockRange blocks{1, 5};
  CellChecker with(columns, 11, 0, &blocks);
  with.Check(Data(bytes), 8, 1);
  const CellTally& t = with.Tallies()[0];
  // Only "x1" in record 7. It is not also counted as outside, because ScanMemo leaves a bad cell
  // before it reads a number.
  EXPECT_EQ(1, t.Bad);
  ASSERT_EQ(1u, t.FirstBad.size());
  EXPECT_EQ(7, t.FirstBad[0].Record);
  // Blocks 5, 9 and 9999999999, in records 5, 6 and 8. The blank cell and the written 0 both give
  // block 0, which is not held against the range although the range starts at 1.
  EXPECT_EQ(3, t.OutsideMemo);
  ASSERT_EQ(3u, t.FirstOutsideMemo.size());
  EXPECT_EQ(5, t.FirstOutsideMemo[0].Record);
  EXPECT_EQ("         5", t.FirstOutsideMemo[0].Bytes);
  EXPECT_EQ(6, t.FirstOutsideMemo[1].Record);
  EXPECT_EQ(8, t.FirstOutsideMemo[2].Record);

  CellChecker without(columns, 11, 0);
  without.Check(Data(bytes), 8, 1);
  EXPECT_EQ(1, without.Tallies()[0].Bad);
  // With no range given, even 9999999999 is not counted.
  EXPECT_EQ(0, without.Tallies()[0].OutsideMemo);
}

}  // namespace
