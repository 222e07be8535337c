// zentrova-inspect never writes: every table keeps its bytes and its
// times. And what the checker could not open for writing, or at all, or
// that is not a normal file, is said so. Linux only: users, modes and
// special files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "diagnosis/Findings.h"
#include "diagnosis/Inspect.h"
#include "diagnosis/Names.h"
#include "testing/ChildProcess.h"
#include "testing/InspectFixtures.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::InspectCase;
using testing_support::TempDir;

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The file's times: modified, changed and, as the owner reads without
// touching it, accessed.
struct Times {
  timespec modified;
  timespec changed;
  timespec accessed;
  friend bool operator==(const Times& a, const Times& b) {
    return Same(a.modified, b.modified) && Same(a.changed, b.changed) && Same(a.accessed, b.accessed);
  }
};

Times TimesOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path.string());
  return {st.st_mtim, st.st_ctim, st.st_atim};
}

TEST(InspectReadOnlyTest, EveryTableKeepsItsBytesAndTimes) {
  for (const InspectCase& c : testing_support::InspectCases()) {
    if (c.kind != InspectCase::kFile) continue;
    TempDir dir;
    const fs::path path = PlaceCase(c, dir.path());
    const Times before = TimesOf(path);
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--json"}, {"--quiet"}}) {
      std::vector<std::string> args = options;
      args.push_back(path.string());
      EXPECT_EQ(c.status, testing_support::RunProgram(ZENTROVA_INSPECT_EXE, args).exit_code) << c.name;
    }
    // The times first: reading the bytes back here touches the access time.
    EXPECT_TRUE(before == TimesOf(path)) << c.name;
    EXPECT_EQ(c.bytes, testing_support::ReadFile(path)) << c.name;
  }
}

// Runs body as the user nobody in a child process; returns what body
// returned, or why it could not run.
std::string AsNobody(const std::function<std::string()>& body) {
  return testing_support::InChild(
      [&] { return testing_support::BecomeNobody() ? body() : std::string("cannot become nobody"); });
}

TEST(InspectReadOnlyTest, WhatCannotBeOpenedForWriting) {
  const auto cases = testing_support::InspectCases();
  const testing_support::Bytes sound = cases.front().bytes;
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  struct Case {
    const char* name;
    fs::perms mode;
    inspect::Refusal refusal;
    bool header;
  };
  const Case modes[] = {
      {"readable only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       inspect::Refusal::kReadOnly, true},
      {"neither readable nor writable", fs::perms::none, inspect::Refusal::kUnreadable, false},
      {"readable and writable", fs::perms::all, inspect::Refusal::kNone, true},
  };
  for (const Case& c : modes) {
    const fs::path path = dir / "t.dbf";
    testing_support::WriteFile(path, sound);
    fs::permissions(path, c.mode);
    const std::string outcome = AsNobody([&] {
      const inspect::TableReport report = inspect::InspectTable(path);
      return std::string(inspect::RefusalName(report.Refused)) + (report.HeaderRead ? " header" : "");
    });
    EXPECT_EQ(std::string(inspect::RefusalName(c.refusal)) + (c.header ? " header" : ""), outcome) << c.name;
    EXPECT_EQ(sound, testing_support::ReadFile(path)) << c.name;
    fs::remove(path);
  }
}

TEST(InspectReadOnlyTest, SpecialFilesAreNotNormalFiles) {
  TempDir dir;
  const fs::path pipe = dir / "pipe.dbf";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  for (const fs::path& path : {pipe, fs::path("/dev/null")}) {
    const inspect::TableReport report = inspect::InspectTable(path);
    EXPECT_EQ(inspect::Refusal::kNotNormalFile, report.Refused) << path;
    EXPECT_EQ(2, inspect::Status(report)) << path;
  }
}

}  // namespace
