// Opening and closing a table while the platform fails one call at a time:
// every failure reaches the caller as std::system_error and nothing that
// was on disk is lost.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "testing/FaultInjection.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::FaultyEnv;
using testing_support::FileCall;
using testing_support::FixedDateBytes;
using testing_support::FixedDateEnv;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

class FaultOpenCloseTest : public ::testing::Test {
 protected:
  FaultOpenCloseTest() {
    original_ = BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}, {"BORN", 'D', 8}},
                            {" Ann                  4219840101", "*Bob                  1720090202"}});
    WriteFile(path(), original_);
  }

  std::filesystem::path path() const { return dir_ / "t.dbf"; }

  // The file as a successful close leaves it: the original with today's
  // date.
  Bytes Closed() const {
    Bytes closed = original_;
    closed.replace(1, 3, FixedDateBytes());
    return closed;
  }

  TempDir dir_;
  Bytes original_;
  FixedDateEnv today_;
  FaultyEnv files_;
};

TEST_F(FaultOpenCloseTest, EveryFailureWhileOpeningIsAnError) {
  files_.Record();
  {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path())));
  }
  const auto faults = files_.EveryFault();
  // The open and one read of the header with every descriptor.
  ASSERT_EQ(2u, faults.size());
  WriteFile(dir_ / "held.dbf", BuildTable({{{"HELD", 'C', 4}}, {" aaaa", " bbbb"}}));
  for (const auto& fault : faults) {
    // The object holds a column and a header from an earlier table.
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir_ / "held.dbf"))) << fault.Name();
    table.CloseDBF();
    files_.Inject(fault);
    EXPECT_THROW(table.OpenDBF(Wide(path())), std::system_error) << fault.Name();
    EXPECT_TRUE(files_.Failed()) << fault.Name();
    EXPECT_FALSE(table.IsDbfOpen()) << fault.Name();
    EXPECT_EQ(L"", table.DatabaseName()) << fault.Name();
    // The failed open took nothing from the file.
    EXPECT_EQ(1, table.ColumnsCount()) << fault.Name();
    EXPECT_EQ(2, table.RowsCount()) << fault.Name();
    // No file is held after the failure.
    EXPECT_THROW(table.CloseDBF(), std::system_error) << fault.Name();
    EXPECT_EQ(original_, ReadFile(path())) << fault.Name();
  }
}

TEST_F(FaultOpenCloseTest, OneReadTakesTheHeaderAndEveryDescriptor) {
  std::vector<testing_support::ColumnLayout> many;
  for (int i = 0; i < 256; ++i) many.push_back({"C" + std::to_string(i), 'C', 1});
  const std::vector<testing_support::ColumnLayout> all_but_one(many.begin(), many.end() - 1);
  struct Case {
    const char* name;
    Bytes bytes;
    bool opens;
  };
  const Case cases[] = {
      {"3 columns and records", original_, true},
      {"255 columns", BuildTable({all_but_one, {}}), true},
      {"32 bytes", original_.substr(0, 32), true},
      {"256 columns", BuildTable({many, {}}), false},
  };
  for (const Case& c : cases) {
    WriteFile(dir_ / "shape.dbf", c.bytes);
    files_.Record();
    KVDBF table;
    if (c.opens) {
      EXPECT_TRUE(table.OpenDBF(Wide(dir_ / "shape.dbf"))) << c.name;
    } else {
      EXPECT_THROW(table.OpenDBF(Wide(dir_ / "shape.dbf")), std::overflow_error) << c.name;
    }
    EXPECT_EQ(1, files_.Count(FileCall::kRead)) << c.name;
    EXPECT_EQ(0, files_.Count(FileCall::kLength)) << c.name;
  }
}

TEST_F(FaultOpenCloseTest, FailedCloseKeepsTheTableOpenAndTheFileWhole) {
  files_.Record();
  {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path())));
    files_.Record();
    table.CloseDBF();
  }
  std::vector<testing_support::Fault> faults = files_.EveryFault();
  // The header write, whole and short twice, and the close.
  ASSERT_EQ(4u, faults.size());
  std::erase_if(faults, [](const testing_support::Fault& f) { return f.call == FileCall::kClose; });
  ASSERT_EQ(3u, faults.size());
  for (const auto& fault : faults) {
    WriteFile(path(), original_);
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path()))) << fault.Name();
    files_.Inject(fault);
    EXPECT_THROW(table.CloseDBF(), std::system_error) << fault.Name();
    EXPECT_TRUE(table.IsDbfOpen()) << fault.Name();
    EXPECT_EQ(Wide(path()), table.DatabaseName()) << fault.Name();

    // Only the date bytes can differ, and only where a part of the header
    // was written.
    const Bytes after = ReadFile(path());
    ASSERT_EQ(original_.size(), after.size()) << fault.Name();
    EXPECT_EQ(original_.substr(4), after.substr(4)) << fault.Name();
    if (fault.short_write == 0) {
      EXPECT_EQ(original_, after) << fault.Name();
    }

    // Once the platform works again the same object closes the table.
    files_.Heal();
    table.CloseDBF();
    EXPECT_FALSE(table.IsDbfOpen()) << fault.Name();
    EXPECT_EQ(Closed(), ReadFile(path())) << fault.Name();
  }
}

TEST_F(FaultOpenCloseTest, ErrorAtCloseIsReportedAndTheTableEndsClosed) {
  KVDBF table;
  ASSERT_TRUE(table.OpenDBF(Wide(path())));
  files_.Inject({FileCall::kClose, 1});
  EXPECT_THROW(table.CloseDBF(), std::system_error);
  EXPECT_TRUE(files_.Failed());
  // The file is given up either way: the object is closed and can open a
  // table again.
  EXPECT_FALSE(table.IsDbfOpen());
  EXPECT_EQ(L"", table.DatabaseName());
  EXPECT_THROW(table.CloseDBF(), std::system_error);
  // The header had been written before the close.
  EXPECT_EQ(Closed(), ReadFile(path()));
  EXPECT_EQ(3, table.ColumnsCount());
  table.ResetColumns();
  ASSERT_TRUE(table.OpenDBF(Wide(path())));
  table.CloseDBF();
}

}  // namespace
