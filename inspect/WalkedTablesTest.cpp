// The tables a search on its own thread hands over: those FindTables
// finds, in its order, over folders nested and many batches long; their
// count once the search has ended, at once for a run of a few; and a
// source destroyed before its search has ended.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "inspect/WalkedTables.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A tree of 2,000 tables: folders nested three deep, names whose order is
// not that of their creation, a directory named like a table, and other
// files.
void MakeTree(const fs::path& root) {
  for (int a = 0; a < 4; ++a) {
    const fs::path folder = root / ("f" + std::to_string(3 - a));
    fs::create_directories(folder / "inner.dbf" / "deeper");
    testing_support::WriteFile(folder / "inner.dbf" / "deeper" / "x.DBF", "x");
    testing_support::WriteFile(folder / "notes.txt", "x");
    for (int t = 0; t < 499; ++t) testing_support::WriteFile(folder / ("t" + std::to_string(t * 7 % 499) + ".dbf"), "");
  }
}

std::vector<std::string> PathsOf(const std::vector<inspect::Found>& found) {
  std::vector<std::string> paths;
  for (const inspect::Found& f : found) paths.push_back(fs::path(f.Path).string() + (f.NormalFile ? " file" : ""));
  return paths;
}

std::vector<inspect::Found> Taken(inspect::TableSource& source) {
  std::vector<inspect::Found> taken;
  inspect::Found table;
  while (source.Next(table)) taken.push_back(table);
  return taken;
}

TEST(WalkedTablesTest, TheTablesFindTablesFindsInItsOrder) {
  TempDir dir;
  MakeTree(dir.path());
  testing_support::WriteFile(dir / "lone.dbf", "");
  const std::vector<fs::path> roots = {dir / "f2", dir / "lone.dbf", dir.path(), dir / "missing.dbf"};
  const std::vector<inspect::Found> expected = inspect::FindTables(roots);
  ASSERT_GT(expected.size(), 2000u);
  for (const size_t enough : {size_t{0}, size_t{15}, size_t{100000}}) {
    inspect::WalkedTables source(roots, enough);
    if (enough == 100000) {
      EXPECT_EQ(expected.size(), source.Count()) << "counted before the first is taken";
    }
    EXPECT_TRUE(source.AtHand()) << enough;
    const std::vector<inspect::Found> taken = Taken(source);
    EXPECT_EQ(PathsOf(expected), PathsOf(taken)) << enough;
    EXPECT_EQ(expected.size(), source.Count()) << enough;
    inspect::Found table;
    EXPECT_FALSE(source.Next(table)) << "ended for good";
  }
}

TEST(WalkedTablesTest, AFewTablesAreCountedFromTheStart) {
  TempDir dir;
  for (int t = 0; t < 3; ++t) testing_support::WriteFile(dir / ("t" + std::to_string(t) + ".dbf"), "");
  const inspect::WalkedTables folder({dir.path()}, 4);
  EXPECT_EQ(3u, folder.Count());
  const inspect::WalkedTables one({dir / "t1.dbf"}, 1);
  EXPECT_EQ(1u, one.Count());
}

TEST(WalkedTablesTest, DestroyedBeforeItsSearchHasEnded) {
  TempDir dir;
  MakeTree(dir.path());
  for (int round = 0; round < 20; ++round) {
    inspect::WalkedTables source({dir.path(), dir.path(), dir.path()}, 0);
    if (round % 2 == 1) {
      inspect::Found table;
      ASSERT_TRUE(source.Next(table));
    }
  }
}

}  // namespace
