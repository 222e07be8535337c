// The sources of tables where memory runs short: a call of Next that finds
// no memory leaves the source as it was, so that the call made again gives
// the table it would have given, and no path of a list is lost; the
// search on a thread of its own that finds none ends the tables with that
// failure at every call. This program has an operator new of its own,
// which fails the allocation chosen and is otherwise malloc's.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "inspect/PathList.h"
#include "inspect/TableSource.h"
#include "inspect/WalkedTables.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// This thread's allocations while a Counted is in scope, and the one of
// them (from 1) that fails; 0 for none.
thread_local std::size_t t_counted = 0;
thread_local std::size_t t_fails_at = 0;
thread_local bool t_counting = false;

// The allocations of the threads other than spared, and the one of them
// (from 1) that fails; 0 for none.
std::atomic<std::size_t> g_others = 0;
std::atomic<std::size_t> g_others_fail_at = 0;
std::atomic<std::thread::id> g_spared;

bool Fails() {
  if (t_counting) return ++t_counted == t_fails_at;
  if (g_others_fail_at.load() == 0 || std::this_thread::get_id() == g_spared.load()) return false;
  return g_others.fetch_add(1) + 1 == g_others_fail_at.load();
}

// Counts this thread's allocations while in scope.
class Counted {
 public:
  Counted() { t_counting = true; }
  ~Counted() { t_counting = false; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

// Fails the nth allocation of the threads this one starts while in scope.
class OthersFail {
 public:
  explicit OthersFail(size_t nth) {
    g_spared.store(std::this_thread::get_id());
    g_others.store(0);
    g_others_fail_at.store(nth);
  }
  ~OthersFail() { g_others_fail_at.store(0); }
  OthersFail(const OthersFail&) = delete;
  OthersFail& operator=(const OthersFail&) = delete;
};

std::vector<std::string> PathsOf(const std::vector<inspect::Found>& found) {
  std::vector<std::string> paths;
  for (const inspect::Found& f : found) paths.push_back(fs::path(f.Path).string());
  return paths;
}

}  // namespace

void* operator new(std::size_t size) {
  if (Fails()) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// Not inlined: where they were, the compiler would see free given what a
// new expression made.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }

[[gnu::noinline]] void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

namespace {

// Each allocation the taking of a list's tables makes fails in its turn,
// in the reads of the list, the making of its paths and the search of a
// folder: the call that threw, made again, goes on where it was, and the
// tables are those of a list read with memory to spare.
TEST(TableSourceTest, ListedTablesLoseNoPathWhereMemoryRunsShort) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  for (const char* name : {"b.dbf", "a.DBF", "c.dbf"}) testing_support::WriteFile(dir / "folder" / name, "");
  testing_support::WriteFile(dir / "lone.dbf", "");
  const std::vector<fs::path> paths = {dir / "lone.dbf", dir / "folder", dir / "missing.dbf", dir / "lone.dbf"};
  std::string list;
  for (const fs::path& path : paths) list += path.string() + "\n";
  testing_support::WriteFile(dir / "list", list);
  std::vector<fs::path> first_and_listed = {dir / "lone.dbf"};
  first_and_listed.insert(first_and_listed.end(), paths.begin(), paths.end());
  const std::vector<std::string> expected = PathsOf(inspect::FindTables(first_and_listed));
  ASSERT_EQ(7u, expected.size());

  size_t throws = 0;
  for (size_t nth = 1;; ++nth) {
    inspect::PathList listed = inspect::PathList::Open((dir / "list").string(), false);
    inspect::ListedTables source(inspect::FindTables({dir / "lone.dbf"}), listed);
    std::vector<inspect::Found> taken;
    t_counted = 0;
    t_fails_at = nth;
    for (bool more = true; more;) {
      inspect::Found table;
      try {
        const Counted counted;
        more = source.Next(table);
      } catch (const std::bad_alloc&) {
        ++throws;
        continue;
      }
      if (more) taken.push_back(table);
    }
    t_fails_at = 0;
    EXPECT_EQ(expected, PathsOf(taken)) << "allocation " << nth << " failed";
    // Past the allocations of the whole run, none failed: each has once.
    if (t_counted < nth) break;
  }
  EXPECT_GT(throws, 10u);
}

// A search that finds no memory, at once or part way, ends the tables
// after those it found before, and every call after that throws too: a
// call made again does not take it for their end.
TEST(TableSourceTest, AWalkThatFoundNoMemoryThrowsAtEveryCall) {
  TempDir dir;
  for (int f = 0; f < 4; ++f) {
    fs::create_directory(dir / ("f" + std::to_string(f)));
    for (int t = 0; t < 300; ++t) {
      testing_support::WriteFile(dir / ("f" + std::to_string(f)) / ("t" + std::to_string(t) + ".dbf"), "");
    }
  }
  const std::vector<std::string> all = PathsOf(inspect::FindTables({dir.path()}));
  for (const size_t nth : {size_t{1}, size_t{50}, size_t{1500}}) {
    std::vector<inspect::Found> taken;
    {
      const OthersFail fail(nth);
      inspect::WalkedTables source({dir.path()}, 0);
      inspect::Found table;
      try {
        while (source.Next(table)) taken.push_back(table);
        ADD_FAILURE() << "the search found memory to the end, failing at " << nth;
      } catch (const std::bad_alloc&) {
      }
      EXPECT_THROW(source.Next(table), std::bad_alloc) << nth;
      EXPECT_THROW(source.Next(table), std::bad_alloc) << nth;
    }
    ASSERT_LE(taken.size(), all.size()) << nth;
    const std::vector<std::string> found = PathsOf(taken);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(found.size())), found)
        << nth;
    EXPECT_EQ(nth > 1000, !found.empty()) << nth << ": the failure comes part way, after tables were handed over";
  }
}

}  // namespace
