// Opening and closing a table while the platform fails one call at a time:
// every failure reaches the caller as std::system_error and nothing that
// was on disk is lost.

#include <gtest/gtest.h>

#include <system_error>

#include "../platform/Platform.h"
#include "../table/Format.h"
#include "FaultInjection.h"
#include "KVDBF.h"
#include "TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::FaultyFileSystem;
using testing_support::FileCall;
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
    const platform::Date today = platform::LocalDate();
    const auto date = dbf::DateBytes(today.Year, today.Month, today.Day);
    closed.replace(1, 3, reinterpret_cast<const char*>(date.data()), 3);
    return closed;
  }

  TempDir dir_;
  Bytes original_;
  FaultyFileSystem files_;
};

TEST_F(FaultOpenCloseTest, EveryFailureWhileOpeningIsAnError) {
  files_.Record();
  {
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(path())));
  }
  const auto faults = files_.EveryFault();
  ASSERT_GE(faults.size(), 4u);  // the open, the length, the header and at least one descriptor
  for (const auto& fault : faults) {
    files_.Inject(fault);
    KVDBF table;
    EXPECT_THROW(table.OpenDBF(Wide(path())), std::system_error) << fault.Name();
    EXPECT_TRUE(files_.Failed()) << fault.Name();
    EXPECT_FALSE(table.IsDbfOpen()) << fault.Name();
    EXPECT_EQ(L"", table.DatabaseName()) << fault.Name();
    // No file is held after the failure.
    EXPECT_THROW(table.CloseDBF(), std::system_error) << fault.Name();
    EXPECT_EQ(original_, ReadFile(path())) << fault.Name();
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
  const auto faults = files_.EveryFault();
  ASSERT_EQ(3u, faults.size());  // the header write, whole and short twice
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

}  // namespace
