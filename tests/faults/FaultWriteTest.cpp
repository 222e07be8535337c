// Creating, reading, writing and compacting while the platform fails one
// call at a time: every failure reaches the caller (CreateDBF: as false),
// the record count is raised only after the records are written, and
// nothing that was on disk before is lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "testing/FaultInjection.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::Fault;
using testing_support::FaultyEnv;
using testing_support::FileCall;
using testing_support::Fixed32At;
using testing_support::MessageRecorder;
using testing_support::ReadFile;
using testing_support::TableLayout;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

const TableLayout kPeople{{{"NAME", 'C', 10}, {"AGE", 'N', 3}},
                          {" Ann        42", "*Bob        17", " Cid         5", "*Dan        60", " Eve        33"}};
constexpr int kRecordLength = 14;
constexpr int kHeaderLength = 97;

class FaultWriteTest : public ::testing::Test {
 protected:
  FaultWriteTest() : original_(BuildTable(kPeople)) {}

  std::filesystem::path path() const { return dir_ / "t.dbf"; }

  // Writes the original table, opens it and returns the faults that op
  // meets: one for every call it makes.
  std::vector<Fault> FaultsOf(const std::function<void(KVDBF&)>& op) {
    WriteFile(path(), original_);
    KVDBF table;
    EXPECT_TRUE(table.OpenDBF(Wide(path())));
    files_.Record();
    op(table);
    return files_.EveryFault();
  }

  // Runs op on the freshly opened original table under each fault; check
  // sees the table and the file afterwards.
  void UnderEveryFault(const std::function<void(KVDBF&)>& op,
                       const std::function<void(const Fault&, KVDBF&, const Bytes&)>& check) {
    const auto faults = FaultsOf(op);
    ASSERT_FALSE(faults.empty());
    for (const Fault& fault : faults) {
      WriteFile(path(), original_);
      KVDBF table;
      ASSERT_TRUE(table.OpenDBF(Wide(path()))) << fault.Name();
      files_.Inject(fault);
      EXPECT_THROW(op(table), std::system_error) << fault.Name();
      EXPECT_TRUE(files_.Failed()) << fault.Name();
      files_.Heal();
      check(fault, table, ReadFile(path()));
    }
  }

  TempDir dir_;
  Bytes original_;
  FaultyEnv files_;
};

TEST_F(FaultWriteTest, CreateReportsEveryFailureAsFalse) {
  auto define = [](KVDBF& table) {
    table.AddColumn(L"NAME", 'C', 10);
    table.AddColumn(L"AGE", 'N', 3);
  };
  files_.Record();
  {
    KVDBF table;
    define(table);
    ASSERT_TRUE(table.CreateDBF(Wide(path())));
  }
  const Bytes created = ReadFile(path());
  for (const Fault& fault : files_.EveryFault()) {
    std::filesystem::remove(path());
    KVDBF table;
    define(table);
    files_.Inject(fault);
    EXPECT_FALSE(table.CreateDBF(Wide(path()))) << fault.Name();
    EXPECT_TRUE(files_.Failed()) << fault.Name();
    EXPECT_FALSE(table.IsDbfOpen()) << fault.Name();
    EXPECT_EQ(L"", table.DatabaseName()) << fault.Name();
    // No file is held: there is nothing to close.
    EXPECT_THROW(table.CloseDBF(), std::system_error) << fault.Name();
    // Once the platform works again the same definitions create the table.
    files_.Heal();
    std::filesystem::remove(path());
    ASSERT_TRUE(table.CreateDBF(Wide(path()))) << fault.Name();
    EXPECT_EQ(created.substr(4), ReadFile(path()).substr(4)) << fault.Name();
  }
}

TEST_F(FaultWriteTest, ReadFailuresReachTheCaller) {
  const std::function<void(KVDBF&)> reads[] = {
      [](KVDBF& t) { t.GetRow(2); },
      [](KVDBF& t) {
        std::vector<std::wstring> cells{L"kept"};
        t.GetRowCols(cells, 2);
      },
      [](KVDBF& t) { t.GetColumn(2, 2); },
      [](KVDBF& t) { t.IsRowDeleted(2); },
  };
  for (const auto& read : reads) {
    UnderEveryFault(read, [&](const Fault& fault, KVDBF& table, const Bytes& after) {
      EXPECT_EQ(original_, after) << fault.Name();
      EXPECT_EQ(L"Bob       ", table.GetColumn(2, 1, false)) << fault.Name();
    });
  }
}

// The header's record count on disk.
int32_t CountOnDisk(const Bytes& file) { return Fixed32At(file, 4); }

Bytes Record(const Bytes& file, int32_t row, int record_length, int header_length) {
  return file.substr(
      static_cast<size_t>(header_length) + static_cast<size_t>(row - 1) * static_cast<size_t>(record_length),
      static_cast<size_t>(record_length));
}

TEST_F(FaultWriteTest, FailedAppendsRaiseNoCountBeforeTheirRecords) {
  const Bytes appended = " Fay        21";
  const std::function<void(KVDBF&)> appends[] = {
      [](KVDBF& t) { t.AddRow(L"Fay        21", false); },
      [](KVDBF& t) { t.AddEmptyRows(2); },
  };
  for (const auto& append : appends) {
    UnderEveryFault(append, [&](const Fault& fault, KVDBF& table, const Bytes& after) {
      const int32_t on_disk = CountOnDisk(after);
      // The records that were there are untouched, and so is the header
      // but for its count.
      EXPECT_EQ(original_.substr(0, 4), after.substr(0, 4)) << fault.Name();
      EXPECT_EQ(original_.substr(8, kHeaderLength + 5 * kRecordLength - 8),
                after.substr(8, kHeaderLength + 5 * kRecordLength - 8))
          << fault.Name();
      // A raised count, in memory or on disk, means its records are all in
      // the file.
      EXPECT_TRUE(on_disk == 5 || on_disk == table.RowsCount()) << fault.Name();
      EXPECT_GE(table.RowsCount(), on_disk) << fault.Name();
      if (table.RowsCount() > 5) {
        ASSERT_GE(after.size(), static_cast<size_t>(kHeaderLength + table.RowsCount() * kRecordLength + 1))
            << fault.Name();
        const Bytes first_new = Record(after, 6, kRecordLength, kHeaderLength);
        EXPECT_TRUE(first_new == appended || first_new == Bytes(kRecordLength, ' ')) << fault.Name();
        EXPECT_EQ('\x1A', after[static_cast<size_t>(kHeaderLength + table.RowsCount() * kRecordLength)])
            << fault.Name();
      }
      // Once the platform works again the table takes the next append.
      ASSERT_TRUE(table.AddRow(L"Gil        70", false)) << fault.Name();
      const Bytes healed = ReadFile(path());
      const int32_t count = table.RowsCount();
      EXPECT_EQ(count, CountOnDisk(healed)) << fault.Name();
      EXPECT_EQ(" Gil        70", Record(healed, count, kRecordLength, kHeaderLength)) << fault.Name();
      EXPECT_EQ('\x1A', healed[static_cast<size_t>(kHeaderLength + count * kRecordLength)]) << fault.Name();
    });
  }
}

TEST_F(FaultWriteTest, FailedReplacementsTouchOnlyTheirRecord) {
  const std::function<void(KVDBF&)> replacements[] = {
      [](KVDBF& t) { t.ReplaceRow(3, L"Zed        99", false); },
      [](KVDBF& t) {
        t.ReplaceRowCols({L"Zed", L"99"}, 3, false);
      },
      [](KVDBF& t) { t.ReplaceColumn(3, 1, L"Zed", false); },
      [](KVDBF& t) { t.DeleteRow(3); },
  };
  for (const auto& replace : replacements) {
    UnderEveryFault(replace, [&](const Fault& fault, KVDBF& table, const Bytes& after) {
      ASSERT_EQ(original_.size(), after.size()) << fault.Name();
      const size_t third = kHeaderLength + 2 * kRecordLength;
      EXPECT_EQ(original_.substr(0, third), after.substr(0, third)) << fault.Name();
      EXPECT_EQ(original_.substr(third + kRecordLength), after.substr(third + kRecordLength)) << fault.Name();
      EXPECT_EQ(5, table.RowsCount()) << fault.Name();
    });
  }
}

// A table of 3,000 records of 1,000 bytes, every third one marked, so that
// compaction moves records in several pieces.
class FaultDefragTest : public FaultWriteTest {
 protected:
  static constexpr int kRecords = 3000;
  static constexpr int kLength = 1000;

  FaultDefragTest() {
    TableLayout layout{
        {{"TEXT", 'C', static_cast<uint8_t>(250)}, {"MORE", 'C', 250}, {"EVEN", 'C', 250}, {"LAST", 'C', 249}}, {}};
    for (int i = 0; i < kRecords; ++i) {
      Bytes record(kLength, static_cast<char>('a' + i % 26));
      record[0] = i % 3 == 1 ? '*' : ' ';
      const std::string number = std::to_string(i);
      record.replace(1, number.size(), number);
      if (record[0] == ' ') live_.push_back(record);
      layout.records.push_back(record);
    }
    original_ = BuildTable(layout);
    header_length_ = 32 * 4 + 33;
  }

  std::vector<Bytes> live_;
  int header_length_ = 0;
};

TEST_F(FaultDefragTest, EveryLiveRecordSurvivesAFailurePartWay) {
  const auto defrag = [](KVDBF& t) { t.Defrag(); };
  const auto faults = FaultsOf(defrag);
  ASSERT_GE(files_.Writes().size(), 4u);  // the records in pieces, the count, the end marker
  for (const Fault& fault : faults) {
    MessageRecorder recorder;
    WriteFile(path(), original_);
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path()))) << fault.Name();
    files_.Inject(fault);
    if (fault.call == FileCall::kTruncate) {
      // The shortening alone failing is reported by the class itself.
      table.Defrag();
      ASSERT_EQ(1u, recorder.messages().size()) << fault.Name();
      EXPECT_EQ(L"KVDBF", recorder.messages()[0].title);
      EXPECT_EQ(L"Cannot set EOF\rCreateFile failed!", recorder.messages()[0].text);
    } else {
      EXPECT_THROW(table.Defrag(), std::system_error) << fault.Name();
    }
    const Bytes after = ReadFile(path());
    const int32_t on_disk = CountOnDisk(after);
    if (on_disk == static_cast<int32_t>(live_.size())) {
      // Counted down only once every live record is in its new place.
      for (size_t i = 0; i < live_.size(); ++i) {
        ASSERT_EQ(live_[i], Record(after, static_cast<int32_t>(i + 1), kLength, header_length_))
            << fault.Name() << " record " << i + 1;
      }
    } else {
      // Every live record is somewhere in the record area the count covers:
      // the old count, or one torn by a short write of its 4 bytes.
      EXPECT_GE(on_disk, kRecords) << fault.Name();
      const int32_t slots = std::min(on_disk, static_cast<int32_t>((after.size() - header_length_) / kLength));
      std::set<Bytes> present;
      for (int32_t r = 1; r <= slots; ++r) present.insert(Record(after, r, kLength, header_length_));
      for (const Bytes& record : live_) {
        ASSERT_TRUE(present.count(record) == 1) << fault.Name() << " lost " << record.substr(0, 8);
      }
    }
    // Once the platform works again a second compaction leaves a
    // consistent table that holds every live record. Records moved before
    // the failure may be there twice, at their old and new places (the old
    // count still covered both), and a short write may have left a torn
    // record behind.
    files_.Heal();
    table.Defrag();
    const Bytes healed = ReadFile(path());
    const int32_t count = CountOnDisk(healed);
    EXPECT_EQ(count, table.RowsCount()) << fault.Name();
    ASSERT_EQ(static_cast<size_t>(header_length_ + count * kLength + 1), healed.size()) << fault.Name();
    EXPECT_EQ('\x1A', healed.back()) << fault.Name();
    std::set<Bytes> kept;
    for (int32_t r = 1; r <= count; ++r) kept.insert(Record(healed, r, kLength, header_length_));
    EXPECT_GE(kept.size(), live_.size()) << fault.Name();
    for (const Bytes& record : live_) EXPECT_EQ(1u, kept.count(record)) << fault.Name();
  }
}

}  // namespace
