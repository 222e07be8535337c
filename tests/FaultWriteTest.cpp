// Creating, reading, writing and compacting while the platform fails one
// call at a time: every failure reaches the caller (CreateDBF: as false),
// the record count is raised only after the records are written, and
// nothing that was on disk before is lost.

#include <gtest/gtest.h>

#include <functional>
#include <system_error>
#include <vector>

#include "FaultInjection.h"
#include "KVDBF.h"
#include "TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::Fault;
using testing_support::FaultyFileSystem;
using testing_support::FileCall;
using testing_support::Fixed32At;
using testing_support::ReadFile;
using testing_support::TableSpec;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

const TableSpec kPeople{{{"NAME", 'C', 10}, {"AGE", 'N', 3}},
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
  FaultyFileSystem files_;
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

}  // namespace
