// Checks beside a real second writer: another process appends records to
// the table while the checker opens and closes it, again and again. Closing
// writes only what the closing object changed, so every append survives:
// the final record count is the number of appends and every record is
// whole, however the two interleaved.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "KVDBF.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// The text of the nth appended record: its number, padded to the width.
std::string RecordText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "R%09d", n);
  return text;
}

// Runs body in a child process and returns its process id; the child's
// exit status is 1 when body threw, else 0.
pid_t Fork(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      body();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ConcurrentWriterTest : public ::testing::Test {
 protected:
  ConcurrentWriterTest() { std::filesystem::copy_file(ZENTROVA_EXE, dir_ / "zentrova"); }

  std::filesystem::path table() const { return dir_ / "live.dbf"; }

  // Runs write while checks run beside it: a child process opening and
  // closing the table through the class in a tight loop, and a thread
  // running the real program's batch check again and again. The child is
  // forked before any thread starts.
  void WriteBesideChecks(const std::function<void()>& write) {
    const pid_t looker = Fork([&] {
      for (;;) {
        KVDBF t;
        if (t.OpenDBF(Wide(table()))) t.CloseDBF();
      }
    });
    std::atomic<bool> done{false};
    int program_checks = 0;
    std::thread checker([&] {
      while (!done) {
        RunProgram(dir_ / "zentrova", {"check", table().string()});
        ++program_checks;
      }
    });
    write();
    done = true;
    checker.join();
    ::kill(looker, SIGKILL);
    Wait(looker);
    EXPECT_GT(program_checks, 0);
  }

  // Expects the table to hold exactly count records, the nth appended
  // holding RecordText(n).
  void ExpectEveryAppend(int count) {
    KVDBF t;
    ASSERT_TRUE(t.OpenDBF(Wide(table())));
    EXPECT_EQ(count, t.RowsCount());
    int whole = 0;
    for (int n = 1; n <= count; ++n) {
      if (t.GetRow(n, false) == Wide(RecordText(n))) ++whole;
    }
    EXPECT_EQ(count, whole);
    // One end marker, right after the last record.
    const auto size = std::filesystem::file_size(table());
    EXPECT_EQ(static_cast<uintmax_t>(65 + count * 11 + 1), size);
    t.CloseDBF();
  }

  TempDir dir_;
};

TEST_F(ConcurrentWriterTest, AppendsThroughTheClassSurviveChecks) {
  constexpr int kAppends = 1500;
  WriteFile(table(), BuildTable({{{"TEXT", 'C', 10}}, {}}));
  // The writer is a process of its own, one object per append. It is
  // forked before the checker thread starts and waits for the word to go.
  int go[2];
  ASSERT_EQ(0, ::pipe(go));
  const pid_t writer = Fork([&] {
    char word = 0;
    if (::read(go[0], &word, 1) != 1) throw std::runtime_error("no word to go");
    for (int n = 1; n <= kAppends; ++n) {
      KVDBF t;
      if (!t.OpenDBF(Wide(table())) || !t.AddRow(Wide(RecordText(n)), false)) throw std::runtime_error("append");
      t.CloseDBF();
    }
  });
  ::close(go[0]);
  WriteBesideChecks([&] {
    EXPECT_EQ(1, ::write(go[1], "g", 1));
    EXPECT_EQ(0, Wait(writer));
  });
  ::close(go[1]);
  ExpectEveryAppend(kAppends);
}

TEST_F(ConcurrentWriterTest, AppendsByShapelibSurviveChecks) {
  if (!std::filesystem::exists(DBFCREATE) || !std::filesystem::exists(DBFADD)) {
    GTEST_SKIP() << "shapelib's dbfcreate and dbfadd are missing: scripts/install-deps.sh installs them";
  }
  constexpr int kAppends = 400;
  ASSERT_EQ(0, RunProgram(DBFCREATE, {table().string(), "-s", "TEXT", "10"}).exit_code);
  int failed = 0;
  WriteBesideChecks([&] {
    for (int n = 1; n <= kAppends; ++n) {
      if (RunProgram(DBFADD, {table().string(), RecordText(n)}).exit_code != 0) ++failed;
    }
  });
  EXPECT_EQ(0, failed);
  ExpectEveryAppend(kAppends);
}

}  // namespace
