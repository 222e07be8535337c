// The run takes its tables from the source as it goes: it holds a bounded
// number of them however many there are, writes out the reports it has
// before it waits for a table the source has yet to give, and once the
// source fails ends with what it threw after the reports of the tables
// before; where the source finds no memory, fewer threads take the tables,
// and the run ends only once the calling thread alone finds none. The
// tables are missing files, whose reports are made at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "inspect/Batch.h"
#include "testing/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// The JSON lines written, counted as they leave.
class LinesOutput final : public platform::Output {
 public:
  size_t Lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  std::string Text() {
    const std::lock_guard lock(mutex_);
    return text_;
  }
  // Waits until n lines have left, or a minute has passed (a failure that
  // would otherwise hang); true when they have.
  bool AwaitLines(size_t n) {
    std::unique_lock lock(mutex_);
    return left_.wait_for(lock, 60s, [&] { return lines_ >= n; });
  }

 protected:
  std::error_code Put(std::string_view bytes) override {
    const std::lock_guard lock(mutex_);
    text_ += bytes;
    lines_ += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    left_.notify_all();
    return {};
  }
  std::error_code End() override { return {}; }

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  std::string text_;
  size_t lines_ = 0;
};

// The missing table number i of a folder.
inspect::Found Missing(const std::filesystem::path& folder, size_t i) {
  return {(folder / ("t" + std::to_string(i) + ".dbf")).native(), {}, false};
}

// count missing tables, no count known beforehand, as a list's; throws
// after them when failing.
class Tables : public inspect::TableSource {
 public:
  Tables(const std::filesystem::path& folder, size_t count, bool failing = false)
      : folder_(folder), count_(count), failing_(failing) {}

  bool Next(inspect::Found& table) override {
    if (given_ == count_) {
      if (failing_) throw std::runtime_error("the list broke");
      return false;
    }
    table = Missing(folder_, given_++);
    return true;
  }

 protected:
  const std::filesystem::path folder_;
  const size_t count_;
  const bool failing_;
  size_t given_ = 0;
};

// The paths of the JSON lines of text, in their order.
std::vector<std::string> PathsOf(const std::string& text) {
  std::vector<std::string> paths;
  const std::string key = "\"path\":\"";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const size_t start = at + key.size();
    paths.push_back(text.substr(start, text.find('"', start) - start));
  }
  return paths;
}

// The JSON path of a missing table, as the report writes it.
std::string JsonPath(const inspect::Found& table) {
  std::string path;
  for (const char c : std::filesystem::path(table.Path).string())
    path += c == '\\' ? std::string(2, c) : std::string(1, c);
  return path;
}

TEST(BatchTest, ASourceThatFailsEndsTheRunAfterTheReportsBeforeIt) {
  testing_support::TempDir dir;
  for (const unsigned jobs : {1u, 4u}) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{300}, size_t{3000}}) {
      Tables tables(dir.path(), count, true);
      LinesOutput out;
      inspect::Progress progress(nullptr);
      EXPECT_THROW(inspect::RunBatch(tables, {.Json = true, .Quiet = false, .Jobs = jobs}, out, progress),
                   std::runtime_error)
          << jobs << " jobs, " << count;
      ASSERT_TRUE(out.Close());
      std::vector<std::string> expected;
      for (size_t i = 0; i < count; ++i) expected.push_back(JsonPath(Missing(dir.path(), i)));
      EXPECT_EQ(expected, PathsOf(out.Text())) << jobs << " jobs, " << count;
    }
  }
}

// A source whose calls that short_at picks (counted from 0, the failed
// ones too) find no memory: each throws before it gives a table, so that
// the same table comes next.
class Starved final : public Tables {
 public:
  Starved(const std::filesystem::path& folder, size_t count, std::function<bool(size_t)> short_at)
      : Tables(folder, count), short_at_(std::move(short_at)) {}

  bool Next(inspect::Found& table) override {
    if (short_at_(calls_++)) throw std::bad_alloc();
    return Tables::Next(table);
  }

 private:
  const std::function<bool(size_t)> short_at_;
  size_t calls_ = 0;
};

// A worker that finds no memory to take a table leaves, after the reports
// of those it took; once none is left the calling thread takes the rest,
// and only where it finds no memory either does the run end, after the
// reports of the tables taken before. Each shortage meets a worker of its
// own, since the one that met it leaves: with four jobs the fifth meets
// the calling thread.
TEST(BatchTest, AShortageOfMemoryAsTablesAreTakenLeavesFewerThreads) {
  testing_support::TempDir dir;
  constexpr size_t kTables = 3000;
  const auto from_to = [](size_t from, size_t to) { return [=](size_t call) { return call >= from && call < to; }; };
  struct Case {
    const char* name;
    unsigned jobs;
    std::function<bool(size_t)> short_at;
    size_t reports;  // before the run ends; kTables when it goes to the end
  };
  const Case cases[] = {
      {"the first take", 4, from_to(0, 1), kTables},
      {"the first take of every worker", 4, from_to(0, 4), kTables},
      {"three workers part way", 4, from_to(1000, 1003), kTables},
      {"every worker part way", 4, from_to(1000, 1004), kTables},
      {"every 500th take", 8, [](size_t call) { return call % 500 == 499; }, kTables},
      {"every worker, then the calling thread", 4, from_to(1000, 1005), 1000},
      {"every take from the 700th on", 4, from_to(700, SIZE_MAX), 700},
      {"every take", 4, from_to(0, SIZE_MAX), 0},
      {"every take alone", 1, from_to(0, SIZE_MAX), 0},
      {"alone", 1, from_to(10, 11), 10},
  };
  for (const Case& c : cases) {
    Starved tables(dir.path(), kTables, c.short_at);
    LinesOutput out;
    inspect::Progress progress(nullptr);
    const inspect::BatchOptions options{.Json = true, .Quiet = false, .Jobs = c.jobs};
    if (c.reports == kTables) {
      EXPECT_EQ(2, inspect::RunBatch(tables, options, out, progress)) << c.name;
    } else {
      EXPECT_THROW(inspect::RunBatch(tables, options, out, progress), std::bad_alloc) << c.name;
    }
    ASSERT_TRUE(out.Close());
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.reports; ++i) expected.push_back(JsonPath(Missing(dir.path(), i)));
    EXPECT_EQ(expected, PathsOf(out.Text())) << c.name;
  }
}

// However many tables, those taken and not yet written stay within the
// window of finished reports (256 a job), the few the workers take at
// once and a piece of output held back.
TEST(BatchTest, TablesAreTakenAsTheReportsLeave) {
  testing_support::TempDir dir;
  class Counted final : public Tables {
   public:
    Counted(const std::filesystem::path& folder, size_t count, LinesOutput& out) : Tables(folder, count), out_(out) {}
    bool Next(inspect::Found& table) override {
      most_held_ = std::max(most_held_, given_ - out_.Lines());
      return Tables::Next(table);
    }
    size_t most_held_ = 0;

   private:
    LinesOutput& out_;
  };
  for (const unsigned jobs : {1u, 2u}) {
    LinesOutput out;
    Counted tables(dir.path(), 20000, out);
    inspect::Progress progress(nullptr);
    EXPECT_EQ(2, inspect::RunBatch(tables, {.Json = true, .Quiet = false, .Jobs = jobs}, out, progress));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(20000u, out.Lines());
    // A report of a missing table is more than 64 bytes: a piece of 64 KiB
    // holds fewer than 1,024.
    EXPECT_LT(tables.most_held_, 256 * jobs + 16 * jobs + 1024) << jobs << " jobs";
  }
}

// A source that must wait for its next table (a list on a pipe) gets the
// reports before it out first: the second table comes only once the
// first report has left.
TEST(BatchTest, TheReportsLeaveBeforeTheSourceWaits) {
  testing_support::TempDir dir;
  class Waiting final : public Tables {
   public:
    Waiting(const std::filesystem::path& folder, LinesOutput& out) : Tables(folder, 2), out_(out) {}
    bool Next(inspect::Found& table) override {
      if (given_ == 1) reports_left_ = out_.AwaitLines(1);
      return Tables::Next(table);
    }
    bool AtHand() const override { return given_ != 1; }
    bool reports_left_ = false;

   private:
    LinesOutput& out_;
  };
  for (const unsigned jobs : {1u, 4u}) {
    LinesOutput out;
    Waiting tables(dir.path(), out);
    inspect::Progress progress(nullptr);
    inspect::RunBatch(tables, {.Json = true, .Quiet = false, .Jobs = jobs}, out, progress);
    EXPECT_TRUE(tables.reports_left_) << jobs << " jobs: the first report waited for the second table";
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(2u, out.Lines()) << jobs << " jobs";
  }
}

}  // namespace
