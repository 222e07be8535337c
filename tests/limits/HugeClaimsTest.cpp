// A small file whose header claims far more than it holds: no operation may
// allocate or read more than about what the file holds. Each check runs in
// a child process whose address space is limited to what it already uses
// and a little more.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "KVDBF.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr size_t kHeadroom = 64u << 20;

// The process's address space now, in bytes.
size_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

enum ChildResult { kCompleted = 0, kOutOfMemory = 2, kWrongResult = 3 };

// Runs steps in a child limited to its present address space plus
// kHeadroom. Exceptions of the class's contract end a step quietly; running
// out of memory ends the child with kOutOfMemory.
int WithMemoryLimit(const std::vector<std::function<void()>>& steps) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{AddressSpace() + kHeadroom, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(1);
    try {
      for (const auto& step : steps) {
        try {
          step();
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::length_error&) {
          throw;
        } catch (const std::exception&) {
        }
      }
    } catch (...) {
      ::_exit(kOutOfMemory);
    }
    ::_exit(kCompleted);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class HugeClaimsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kAddressSanitizer) {
      GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so RLIMIT_AS cannot bound it; "
                      "the fuzz targets bound every allocation with -malloc_limit_mb instead";
    }
  }

  // 100 bytes: a header claiming RecordCount records of 32,767 bytes, one
  // column of 255 bytes, the terminator, and the start of one record.
  std::filesystem::path Table(int32_t record_count) {
    Bytes bytes = BuildTable({{{"BIG", 'C', 255}}, {}, false, record_count, -1, 32767});
    bytes += ' ';
    bytes.resize(100, 'x');
    auto path = dir_ / ("t" + std::to_string(record_count) + ".dbf");
    WriteFile(path, bytes);
    return path;
  }

  TempDir dir_;
};

TEST_F(HugeClaimsTest, TheLimitCatchesAnAllocationBeyondIt) {
  EXPECT_EQ(kOutOfMemory, WithMemoryLimit({[] { std::vector<char> big(2 * kHeadroom, 'x'); }}));
}

TEST_F(HugeClaimsTest, NoOperationAllocatesWhatTheHeaderClaims) {
  // 2,147,483,647 records of 32,767 bytes, and 65,535 of them: a record area
  // of 70 TB, and one of 2 GB that still fits a signed 32-bit size.
  for (const int32_t count : {2147483647, 65535}) {
    const std::wstring path = Wide(Table(count));
    KVDBF table;
    const std::vector<std::function<void()>> steps = {
        [&] {
          if (!table.OpenDBF(path)) ::_exit(kWrongResult);
        },
        [&] {
          for (int c = 0; c <= 2; ++c) {
            table.GetColName(static_cast<uint8_t>(c));
            table.GetColType(static_cast<uint8_t>(c));
            table.GetColSize(static_cast<uint8_t>(c));
          }
          table.RowsCount();
        },
        [&] {
          std::vector<std::wstring> cells;
          for (const int32_t row : {1, 2, count / 2, count}) {
            table.GetRow(row);
            table.GetRowCols(cells, row);
            table.GetColumn(row, 1);
            table.IsRowDeleted(row);
          }
        },
        // Writes stay near the file: a write where the header puts its last
        // record would land 70 TB in, as the header asks.
        [&] { table.AddRow(L"text"); },
        [&] { table.AddEmptyRows(1); },
        [&] { table.AddEmptyRows(count); },
        [&] { table.ReplaceRow(1, L"text"); },
        [&] {
          table.ReplaceRowCols({L"a", L"b"}, 1);
        },
        [&] { table.ReplaceColumn(1, 1, L"text"); },
        [&] { table.DeleteRow(1); },
        [&] { table.Defrag(); },
        [&] { table.CloseDBF(); },
    };
    EXPECT_EQ(kCompleted, WithMemoryLimit(steps)) << count;
  }
}

}  // namespace
