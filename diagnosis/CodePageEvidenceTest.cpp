/*
 * Checks the weighing end to end on short cells written out as bytes, and the counting in
 * TextTally beneath it. Tally turns a list of cells into the tally that WeighCodePages takes, and
 * two tables hold the cases: texts whose page must be suggested and texts that must yield no
 * suggestion, with the reason. Other tests reuse rows of kPageCases by index, 0 for Russian in 866
 * and 6 for German in 437, so new rows belong after those. Changes to the letter data or to the
 * thresholds can move the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagnosis/CodePageEvidence.h"
#include "diagnosis/TextBytes.h"

namespace inspect {
namespace {

// Each string goes in as a cell of its own, so the end of a string is where a character can be cut
// short.
TextTally Tally(const std::vector<std::string>& cells) {
  TextTally text;
  for (const std::string& cell : cells) {
    text.AddCell(reinterpret_cast<const uint8_t*>(cell.data()), static_cast<int>(cell.size()));
  }
  return text;
}

// Looks for membership rather than equality, because a reading can name several pages that this
// text cannot tell apart.
bool Holds(const PageReading& reading, int code_page) {
  return std::find(reading.CodePages.begin(), reading.CodePages.end(), code_page) != reading.CodePages.end();
}

// Each row needs enough high bytes, and letters typical enough, to pass the thresholds in
// WeighCodePages; the UTF-8 row uses 65001 as its page.
struct PageCase {
  const char* name;
  int code_page;  // the page the cells are in, and that must be suggested
  std::vector<std::string> cells;
};

// A few records of names and places in each page, encoded by Python's codecs.
// A literal is split where a letter follows a byte written \xNN.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
const PageCase kPageCases[] = {
    {"Russian in 866",
     866,
     {"\x88\xA2\xA0\xAD\xAE\xA2 \x8F\xF1\xE2\xE0",
      "\x8C\xAE\xE1\xAA\xA2\xA0, \xE3\xAB. \x91\xA0\xA4\xAE\xA2\xA0\xEF 12",
      "\x91\xAC\xA8\xE0\xAD\xAE\xA2\xA0 \x80\xAD\xAD\xA0", "\x8A\x93\x87\x8D\x85\x96\x8E\x82 \x8E\x8B\x85\x83"}},
    {"Russian in 1251",
     1251,
     {"\xC8\xE2\xE0\xED\xEE\xE2 \xCF\xB8\xF2\xF0",
      "\xCC\xEE\xF1\xEA\xE2\xE0, \xF3\xEB. \xD1\xE0\xE4\xEE\xE2\xE0\xFF 12",
      "\xD1\xEC\xE8\xF0\xED\xEE\xE2\xE0 \xC0\xED\xED\xE0", "\xCA\xD3\xC7\xCD\xC5\xD6\xCE\xC2 \xCE\xCB\xC5\xC3"}},
    {"Russian in KOI8-R",
     20866,
     {"\xE9\xD7\xC1\xCE\xCF\xD7 \xF0\xA3\xD4\xD2",
      "\xED\xCF\xD3\xCB\xD7\xC1, \xD5\xCC. \xF3\xC1\xC4\xCF\xD7\xC1\xD1 12",
      "\xF3\xCD\xC9\xD2\xCE\xCF\xD7\xC1 \xE1\xCE\xCE\xC1", "\xEB\xF5\xFA\xEE\xE5\xE3\xEF\xF7 \xEF\xEC\xE5\xE7"}},
    {"Ukrainian in 1251",
     1251,
     {"\xCA\xEE\xE2\xE0\xEB\xE5\xED\xEA\xEE \xB2\xF0\xE8\xED\xE0",
      "\xCA\xE8\xBF\xE2, \xE2\xF3\xEB. \xD8\xE5\xE2\xF7\xE5\xED\xEA\xE0 5",
      "\xAF\xE6\xE0\xEA\xE5\xE2\xE8\xF7 \xAA\xE2\xE3\xE5\xED"}},
    {"Greek in 737",
     737,
     {"\x8F\x98\xA7\x98\x9B\xE6\xA7\xA6\xAC\xA2\xA6\xAA \x82\xA0\xE9\xA8\x9A\xA6\xAA", "\x80\x9F\xE3\xA4\x98",
      "\x87\x9C\xA9\xA9\x98\xA2\xA6\xA4\xE5\xA1\x9E"}},
    {"Greek in 1253",
     1253,
     {"\xD0\xE1\xF0\xE1\xE4\xFC\xF0\xEF\xF5\xEB\xEF\xF2 \xC3\xE9\xFE\xF1\xE3\xEF\xF2", "\xC1\xE8\xDE\xED\xE1",
      "\xC8\xE5\xF3\xF3\xE1\xEB\xEF\xED\xDF\xEA\xE7"}},
    {"German in 437",
     437,
     {"M\x81ller J\x81rgen",
      "Hauptstra\xE1"
      "e 4",
      "K\x94ln",
      "B\x84"
      "cker G\x81nther",
      "Gr\x94\xE1"
      "e",
      "D\x81sseldorf"}},
    {"German in 1252",
     1252,
     {"M\xFCller J\xFCrgen",
      "Hauptstra\xDF"
      "e 4",
      "K\xF6ln",
      "B\xE4"
      "cker G\xFCnther",
      "Gr\xF6\xDF"
      "e",
      "D\xFCsseldorf"}},
    {"Portuguese in 850",
     850,
     {"Jo\xC6o Concei\x87\xC6o", "S\xC6o Paulo", "Avenida da Liberdade",
      "Sim\xE4"
      "es In\x88s",
      "Gon\x87"
      "alves Concei\x87\xC6o"}},
    {"French in 1252",
     1252,
     {"H\xE9l\xE8ne Lef\xE8vre", "Besan\xE7on", "rue de l'\xC9glise 3", "No\xEBl Beno\xEEt", "Th\xE9r\xE8se Chlo\xE9"}},
    {"Danish in 865",
     865,
     {"S\x9Bren Kierkegaard", "\x8Frhus",
      "\x92r\x9Bsk\x9B"
      "bing",
      "J\x9Brgensen Bj\x9Brn", "N\x91stved Pr\x91st\x9B"}},
    {"Polish in 852",
     852,
     {"Wojciechowski Pawe\x88",
      "\x9D\xA2"
      "d\xAB",
      "Krak\xA2w, ul. \x8Dr\xA2"
      "dlana",
      "G\xA9\x98 \xBD"
      "aneta"}},
    {"Czech in 1250",
     1250,
     {"Dvo\xF8\xE1k Ji\xF8\xED", "Plze\xF2",
      "\xC8"
      "esk\xE1 L\xEDpa",
      "R\xF9\x9Ei\xE8ka P\xF8"
      "emysl"}},
    {"Hungarian in 1250",
     1250,
     {"Sz\xF5ke Gy\xF6ngyv\xE9r", "Gy\xF5r",
      "Kov\xE1"
      "cs Zolt\xE1n",
      "P\xE9"
      "cs, F\xF5 utca 1"}},
    {"Turkish in 857",
     857,
     {"Y\x8Dlmaz Ay\x9F"
      "e",
      "\x9Ei\x9Fli, \x98stanbul",
      "\x80"
      "a\xA7lar G\x81l",
      "Do\xA7"
      "an I\x9F\x8Dk"}},
    {"Turkish in 1254",
     1254,
     {"Y\xFDlmaz Ay\xFE"
      "e",
      "\xDEi\xFEli, \xDDstanbul",
      "\xC7"
      "a\xF0lar G\xFCl",
      "Do\xF0"
      "an I\xFE\xFDk"}},
    {"UTF-8",
     65001,
     {"M\xC3\xBCller J\xC3\xBCrgen",
      "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2 \xD0\x9F\xD1\x91\xD1\x82\xD1\x80", "S\xC3\xA3o Paulo"}},
};
// NOLINTEND(bugprone-suspicious-missing-comma)

TEST(CodePageEvidenceTest, EachPageIsSuggestedForAFewRecordsOfItsText) {
  for (const PageCase& c : kPageCases) {
    const CodePageEvidence e = WeighCodePages(Tally(c.cells));
    // ASSERT rather than EXPECT, as the next line dereferences the suggestion. A failure ends the
    // whole test, so later rows are not tried.
    ASSERT_NE(e.Suggestion(), nullptr) << c.name << ": " << NoSuggestionName(e.Why);
    EXPECT_TRUE(Holds(*e.Suggestion(), c.code_page)) << c.name << ": suggested " << e.Suggestion()->CodePages[0];
    // Whatever is suggested reads every one of the text's bytes as the page
    // it is in does, so a page of other letters is never named with it.
    for (const PageReading& other : e.Readings) {
      // Comparing addresses works because Suggestion points into e.Readings, the vector being
      // walked.
      if (&other != e.Suggestion()) {
        EXPECT_FALSE(Holds(other, c.code_page)) << c.name;
      }
    }
  }
}

TEST(CodePageEvidenceTest, TheDeclaredPageIsJudgedAgainstTheSuggestion) {
  const CodePageEvidence e = WeighCodePages(Tally(kPageCases[0].cells));  // Russian in 866
  // 866 is in the suggested reading, so declaring it is no mismatch; 1251 and 1252 were weighed
  // too but landed in other readings.
  EXPECT_FALSE(DeclaredPageMismatch(e, 866));
  EXPECT_TRUE(DeclaredPageMismatch(e, 1251));
  EXPECT_TRUE(DeclaredPageMismatch(e, 1252));
  EXPECT_FALSE(DeclaredPageMismatch(e, 932)) << "a page the evidence does not weigh";
}

// Rows name the exact reason, so a text that is refused by the wrong test fails as well.
struct NoneCase {
  const char* name;
  std::vector<std::string> cells;
  NoSuggestion why;
};

// The rows meet the tests of WeighCodePages at different depths. One accented byte falls short of
// the 8 required, the box drawing has 18 high bytes, and the near tie has exactly 8, so the last
// two get past the count and are stopped by the margin between the two best groups.
const NoneCase kNoneCases[] = {
    {"ASCII only", {"Smith John", "12 Baker Street", "London"}, NoSuggestion::kNoHighBytes},
    {"empty cells", {"", "    "}, NoSuggestion::kNoHighBytes},
    {"one accented name", {"Jos\xE9 Smith", "12 Baker Street"}, NoSuggestion::kFewHighBytes},
    // Box drawing of the DOS pages reads as capitals in 1250 and 1252 alike.
    {"box drawing",
     {"\xC9\xCD\xCD\xCD\xCD\xBB", "\xBA\xB0\xB1\xB2\xDB\xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"},
     NoSuggestion::kClose},
    // Accented letters outside words: 1250 and 1252 read them as letters
    // of one language each about as well.
    {"a near tie", {"\xE1\xE9\xED\xF3\xFA\xF5\xE1\xE9"}, NoSuggestion::kClose},
};

TEST(CodePageEvidenceTest, ThinOrEvenEvidenceSuggestsNothing) {
  for (const NoneCase& c : kNoneCases) {
    const CodePageEvidence e = WeighCodePages(Tally(c.cells));
    EXPECT_EQ(e.Suggestion(), nullptr) << c.name;
    // Comparing the names instead of the enumerators makes a failure print readable text.
    EXPECT_EQ(NoSuggestionName(e.Why), NoSuggestionName(c.why)) << c.name;
  }
}

TEST(CodePageEvidenceTest, PagesThatReadTheTextAlikeAreOneReading) {
  // German in 437: 850, 865, 852 and 857 hold the same letters at the same bytes.
  const CodePageEvidence e = WeighCodePages(Tally(kPageCases[6].cells));
  // The 9 high bytes of this text take only four values, 0x81, 0x84, 0x94 and 0xE1, and pages that
  // agree on those four fall into one group.
  ASSERT_NE(e.Suggestion(), nullptr);
  // The order is checked too: higher weight first, and the order of kCodePageTables between
  // equals. Reordering that table can therefore break this line.
  EXPECT_EQ(e.Suggestion()->CodePages, (std::vector<int>{437, 850, 865, 852, 857}));
}

TEST(TextTallyTest, CountsUtf8AndWhatACellsEndCutsShort) {
  // "é" whole, then "И" cut after its first byte by the cell's end.
  const TextTally text = Tally({"Jos\xC3\xA9 \xD0"});
  // The three high bytes divide without overlap into 2 of a valid character, 1 cut short and 0
  // invalid.
  EXPECT_EQ(text.HighBytes(), 3);
  EXPECT_EQ(text.Utf8Bytes(), 2);
  EXPECT_EQ(text.Utf8Characters(), 1);
  EXPECT_EQ(text.Utf8CutBytes(), 1);
  EXPECT_EQ(text.Utf8Invalid(), 0);
  // An overlong form, a surrogate and a lone continuation byte are not UTF-8.
  const TextTally bad = Tally({"\xC0\xAF", "\xED\xA0\x80", "a\x80"});
  EXPECT_EQ(bad.Utf8Bytes(), 0);
  // Invalid bytes are counted one by one, not per sequence: 2 for the overlong form, 3 for the
  // surrogate and 1 for the lone continuation byte.
  EXPECT_EQ(bad.Utf8Invalid(), 6);
}

// Appending one tally to another must give the same counts as tallying the cells in one go. The
// split falls between cells, so no neighbouring bytes are separated by it. Needs a row with at
// least four cells.
TEST(TextTallyTest, PartsAddUpToTheWhole) {
  const std::vector<std::string> cells(kPageCases[0].cells);
  const TextTally whole = Tally(cells);
  TextTally first = Tally({cells[0], cells[1]});
  first.Append(Tally({cells[2], cells[3]}));
  EXPECT_EQ(first.HighBytes(), whole.HighBytes());
  // The counter is an int because a uint8_t could never reach 0x100 and the loop would not end.
  for (int b = 0x80; b < 0x100; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(first.Count(byte), whole.Count(byte));
    EXPECT_EQ(first.AfterLower(byte), whole.AfterLower(byte));
    EXPECT_EQ(first.BeforeUpper(byte), whole.BeforeUpper(byte));
  }
  // Folds the pairs into one number that does not depend on their order. Each count is multiplied
  // by the pair's two bytes as one number, so the pair 0x88 0xA2 adds 34978 per occurrence, and a
  // count credited to a different pair changes the sum.
  const auto sum = [](const std::vector<TextTally::Pair>& pairs) {
    int64_t n = 0;
    for (const TextTally::Pair& p : pairs) n += p.Count * (p.First * 256 + p.Second);
    return n;
  };
  EXPECT_EQ(sum(first.Pairs()), sum(whole.Pairs()));
  // Guards against the same pair being listed twice after Append, which the sum alone would not
  // show.
  EXPECT_EQ(first.Pairs().size(), whole.Pairs().size());
}

}  // namespace
}  // namespace inspect
