/*
 * Checks the batch functions against tables written to disk. One test builds three records by hand
 * and compares each resulting value. The other walks a shared set of fixtures under every bad-cell
 * policy, with and without a character table, and checks only what must hold for arbitrary bytes.
 * Both look at the reader's refusal before they ask for records.
 */
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "python/core/CellValues.h"
#include "python/core/TableReader.h"
#include "testing/InspectFixtures.h"
#include "testing/TestSupport.h"

namespace pycore {
namespace {

using testing_support::TempDir;

// A single-byte code page's table: Latin-1, with the bytes 0x80..0x9F
// undefined.
std::u16string Table() {
  std::u16string table;
  // All 256 entries are pushed in order, so a byte is the index of its own character: 0x7F stays
  // U+007F, 0x80 gives the marker U+FFFE and 0xA0 stays U+00A0.
  for (int b = 0; b < 256; ++b) table.push_back(b >= 0x80 && b < 0xA0 ? u'\uFFFE' : static_cast<char16_t>(b));
  return table;
}

TEST(CellValuesTest, CellsBecomeTheirValues) {
  TempDir dir;
  const auto path = dir / "t.dbf";
  // Each record takes 24 bytes: a flag, then cells of 5, 3, 6, 8 and 1. The third is given its
  // length because its zero bytes would otherwise end the string early.
  testing_support::WriteFile(
      path, testing_support::BuildTable(
                {{{"NAME", 'C', 5, 0, ' '}, {"AGE", 'N', 3}, {"PRICE", 'N', 6, 2}, {"BORN", 'D', 8}, {"OK", 'L', 1}},
                 {" Ann   42  1.5019840101T", "*Bob    7  2.2520000101F",
                  std::string(" \xE9  \0\0***    .500000000?", 24)}}));
  TableReader reader(path);
  ASSERT_EQ("", reader.Refusal());
  ValueOptions options;
  options.Columns = {0, 1, 2, 3, 4};
  options.Table = Table();
  const Batch batch = MakeBatch(reader, 0, reader.Count(), options, 100);
  EXPECT_EQ((std::vector<int64_t>{0, 2}), batch.Records);
  EXPECT_EQ(3, batch.Next);
  EXPECT_EQ(-1, batch.Bad.Record);
  // Two records of five columns. The cell of column c in the r-th record taken is at r * 5 + c, so
  // index 5 is the third record's NAME: the deleted one leaves no gap.
  ASSERT_EQ(10u, batch.Values.size());
  const auto text = [&](const Value& v) { return batch.Text.substr(v.Start, v.Size); };
  EXPECT_EQ(Kind::kText, batch.Values[0].Type);
  EXPECT_EQ(u"Ann", text(batch.Values[0]));
  EXPECT_EQ(Kind::kInt, batch.Values[1].Type);
  EXPECT_EQ(42, batch.Values[1].Int);
  EXPECT_EQ(Kind::kFloat, batch.Values[2].Type);
  EXPECT_EQ(1.5, batch.Values[2].Float);
  EXPECT_EQ(Kind::kDate, batch.Values[3].Type);
  EXPECT_EQ(19840101, batch.Values[3].Int);
  EXPECT_EQ(Kind::kBool, batch.Values[4].Type);
  EXPECT_EQ(1, batch.Values[4].Int);
  // The third record: text without its trailing blanks and zero bytes,
  // a number of '*', a date of zeros and a '?' are None.
  EXPECT_EQ(u"\u00E9", text(batch.Values[5]));
  EXPECT_EQ(0xE9, batch.Values[5].Widest);
  EXPECT_EQ(Kind::kNone, batch.Values[6].Type);
  EXPECT_EQ(0.5, batch.Values[7].Float);
  EXPECT_EQ(Kind::kNone, batch.Values[8].Type);
  EXPECT_EQ(Kind::kNone, batch.Values[9].Type);

  options.Deleted = true;
  const Batch deleted = MakeBatch(reader, 0, reader.Count(), options, 100);
  EXPECT_EQ((std::vector<int64_t>{1}), deleted.Records);
  EXPECT_EQ(1, CountDeleted(reader, 0, reader.Count()));
}

// Every case of the inspection, read in every way: the batches keep to
// their contract whatever the bytes, and nothing reads out of bounds
// (the sanitizers' build runs this too).
TEST(CellValuesTest, EveryInspectionCaseReadsInEveryWay) {
  int read = 0;
  for (const testing_support::InspectCase& c : testing_support::InspectCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = testing_support::PlaceCase(c, dir.path());
    std::unique_ptr<TableReader> opened;
    try {
      opened = std::make_unique<TableReader>(path);
    } catch (const std::system_error&) {
      EXPECT_EQ(testing_support::InspectCase::kMissing, c.kind);
      continue;
    }
    TableReader& reader = *opened;
    if (!reader.Refusal().empty()) {
      EXPECT_EQ(0, reader.Count());
      continue;
    }
    ++read;
    std::vector<size_t> all;
    for (size_t i = 0; i < reader.Columns().size(); ++i) all.push_back(i);
    for (const BadCells bad : {BadCells::kStop, BadCells::kNone, BadCells::kRaw}) {
      for (const bool table : {true, false}) {
        ValueOptions options;
        options.Columns = all;
        options.Bad = bad;
        if (table) options.Table = Table();
        int64_t taken = 0;
        for (int64_t at = 0; at < reader.Count();) {
          const Batch batch = MakeBatch(reader, at, reader.Count(), options, 2);
          ASSERT_EQ(batch.Records.size() * all.size(), batch.Values.size());
          // A batch must either move forward or report its very first record as bad; otherwise
          // this loop would never end.
          ASSERT_TRUE(batch.Next > at || batch.Bad.Record == at);
          for (const int64_t r : batch.Records) ASSERT_TRUE(r >= at && r < batch.Next);
          taken += static_cast<int64_t>(batch.Records.size());
          if (batch.Bad.Record >= 0) {
            ASSERT_EQ(BadCells::kStop, bad);
            ASSERT_EQ(batch.Next, batch.Bad.Record);
            // Next is the bad record itself here, so starting there again would stop at once. If
            // record 4 is bad, reading goes on from 5.
            at = batch.Next + 1;
          } else {
            at = batch.Next;
          }
        }
        // Under kStop the loop steps over bad records without counting them, so only the other two
        // policies must account for every live record.
        if (bad != BadCells::kStop) {
          EXPECT_EQ(reader.Count() - CountDeleted(reader, 0, reader.Count()), taken);
        }
      }
    }
    const RawBatch raw = MakeRawBatch(reader, 0, reader.Count(), true, 1000);
    EXPECT_EQ(raw.Records.size() * static_cast<size_t>(reader.RecordLength()), raw.Bytes.size());
    EXPECT_EQ(CountDeleted(reader, 0, reader.Count()), static_cast<int64_t>(raw.Records.size()));
    reader.Close();
  }
  // Guards against a run that passes only because nearly every case was refused or failed to open.
  EXPECT_GT(read, 10);
}

}  // namespace
}  // namespace pycore
