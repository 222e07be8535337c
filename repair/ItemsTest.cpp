// The sentences of the plan's items agree with their counts.

#include <gtest/gtest.h>

#include <string>

#include "repair/Items.h"

namespace {

using repair::Item;
using repair::SentenceOf;

// Checks that the words around a number in an item's sentence take the form the number asks for.
// Each row holds a lambda that builds one item's sentence for a given count, and the full texts
// expected for 0, 1 and 2. The loop at the end passes the count as a string and compares whole
// sentences, so a change of wording in one of these items has to be made here too.
TEST(ItemsTest, WordsAgreeWithTheirCounts) {
  struct Case {
    // Only names the row in a failure message; the lambda carries its own item, so the two have to
    // be kept the same by hand.
    Item item;
    // A plain function pointer is enough because the lambdas capture nothing; one that captured a
    // value would not convert to it.
    std::string (*sentence)(const std::string& n);
    const char* zero;
    const char* one;
    const char* two;
  };
  const Case cases[] = {
      {Item::kRecordCount,
       [](const std::string& n) {
         // This sentence has two numbers, each with its own words to agree, so the count is given
         // twice.
         return SentenceOf(Item::kRecordCount, {n, n});
       },
       "the header counts 0 records, the file holds 0 whole ones",
       "the header counts 1 record, the file holds 1 whole one",
       "the header counts 2 records, the file holds 2 whole ones"},
      {Item::kStrayBytes, [](const std::string& n) { return SentenceOf(Item::kStrayBytes, {n}); },
       "0 bytes after the last whole record go to the side file, one end marker in their place",
       "1 byte after the last whole record goes to the side file, one end marker in its place",
       "2 bytes after the last whole record go to the side file, one end marker in their place"},
      {Item::kRecordLength, [](const std::string& n) { return SentenceOf(Item::kRecordLength, {n}); },
       "the columns take 0 bytes with the flag", "the columns take 1 byte with the flag",
       "the columns take 2 bytes with the flag"},
      {Item::kOddFlags,
       [](const std::string& n) {
         return SentenceOf(Item::kOddFlags, {n, "live"});
       },
       "0 records flagged neither ' ' nor '*' become live", "1 record flagged neither ' ' nor '*' becomes live",
       "2 records flagged neither ' ' nor '*' become live"},
      {Item::kOddFlagsUnsaid,
       [](const std::string& n) {
         // The second value stays "1" while the count varies: for "2" the text still says "the
         // first at 1" but ends in "they are", so the ending must follow the first value.
         return SentenceOf(Item::kOddFlagsUnsaid, {n, "1"});
       },
       "0 records flagged neither ' ' nor '*', the first at 1: --odd-flags=live or --odd-flags=deleted says what "
       "they are",
       "1 record flagged neither ' ' nor '*', the first at 1: --odd-flags=live or --odd-flags=deleted says what it "
       "is",
       "2 records flagged neither ' ' nor '*', the first at 1: --odd-flags=live or --odd-flags=deleted says what "
       "they are"},
      {Item::kBadCells,
       [](const std::string& n) {
         return SentenceOf(Item::kBadCells, {n, "AGE", "1"});
       },
       "0 cells that do not fit their column's type, the first in column AGE, record 1",
       "1 cell that does not fit its column's type, the first in column AGE, record 1",
       "2 cells that do not fit their column's type, the first in column AGE, record 1"},
      // The count is the second value; the first, "1", is a column.
      {Item::kMemoBlocks,
       [](const std::string& n) {
         return SentenceOf(Item::kMemoBlocks, {"1", n});
       },
       "column 1: 0 cells whose blocks lie outside the memo file",
       "column 1: 1 cell whose block lies outside the memo file",
       "column 1: 2 cells whose blocks lie outside the memo file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.zero, c.sentence("0")) << static_cast<int>(c.item);
    EXPECT_EQ(c.one, c.sentence("1")) << static_cast<int>(c.item);
    EXPECT_EQ(c.two, c.sentence("2")) << static_cast<int>(c.item);
  }
}

}  // namespace
