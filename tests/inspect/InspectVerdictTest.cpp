// zentrova-inspect against the real checker and real faults: the two
// programs agree on every table, a pipe swapped in for a table never
// holds the inspection up, threads the system refuses are done without,
// and no file name can forge a line of the report. Linux only: users,
// file attributes, pipes and limits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stop_token>
#include <thread>

#include "testing/InspectFixtures.h"
#include "testing/TestSupport.h"
#include "tests/inspect/InspectRunPosix.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Bytes;
using testing_support::ChildResult;
using testing_support::ChildSetup;
using testing_support::TempDir;

Bytes CaseBytes(const std::string& name) {
  for (const testing_support::InspectCase& c : testing_support::InspectCases()) {
    if (c.name == name) return c.bytes;
  }
  throw std::runtime_error("no case " + name);
}

// Sets or clears a file attribute with chattr; false when the file system
// has none.
bool Chattr(const char* change, const fs::path& path) {
  return testing_support::RunChild("/usr/bin/chattr", {change, path.string()}).exit_code == 0;
}

class InspectVerdictTest : public ::testing::Test {
 protected:
  InspectVerdictTest() {
    // The checker writes its flag beside itself, so it gets a folder that
    // anyone may write to.
    fs::create_directories(checker_folder());
    fs::permissions(checker_folder(), fs::perms::all);
    fs::copy_file(ZENTROVA_EXE, checker_folder() / "zentrova");
  }

  fs::path checker_folder() const { return dir_ / "checker"; }

  // The checker's flag for path, "" when it wrote none.
  std::string Check(const fs::path& path, const ChildSetup& setup) const {
    const fs::path flag = checker_folder() / "flag";
    fs::remove(flag);
    testing_support::RunChild((checker_folder() / "zentrova").string(), {"check", path.string()}, setup);
    return fs::exists(flag) ? testing_support::ReadFile(flag) : "";
  }

  TempDir dir_;
};

TEST_F(InspectVerdictTest, TheInspectionAgreesWithTheChecker) {
  const bool nobody = testing_support::NobodyCanRun(ZENTROVA_INSPECT_EXE);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool as_nobody;
    const char* refusal;  // the inspection's; "" when it opens
  };
  const Bytes sound = testing_support::InspectCases().front().bytes;
  const auto file = [](const Bytes& bytes, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                                            fs::perms::group_read | fs::perms::others_read) {
    return [bytes, mode](const fs::path& path) {
      testing_support::WriteFile(path, bytes);
      fs::permissions(path, mode);
    };
  };
  const auto attribute = [sound](const char* change) {
    return [sound, change](const fs::path& path) {
      testing_support::WriteFile(path, sound);
      if (!Chattr(change, path)) throw std::runtime_error(std::string("no chattr ") + change);
    };
  };
  const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const std::vector<Case> cases = {
      {"sound", file(sound), false, ""},
      {"sound, as nobody", file(sound, fs::perms::all), true, ""},
      {"append-only", attribute("+a"), false, "read-only"},
      {"immutable", attribute("+i"), false, "read-only"},
      {"read-only by its mode", file(sound, readable), true, "read-only"},
      {"no permission", file(sound, fs::perms::none), true, "unreadable"},
      {"a directory", [](const fs::path& path) { fs::create_directory(path); }, false, "directory"},
      {"a pipe", [](const fs::path& path) { ::mkfifo(path.c_str(), 0644); }, false, "not-normal-file"},
      {"31 bytes", file(CaseBytes("31 bytes")), false, "short"},
      {"32 bytes", file(sound.substr(0, 32)), false, ""},
      {"255 columns", file(CaseBytes("255 columns")), false, ""},
      {"256 columns", file(CaseBytes("256 columns")), false, "too-many-columns"},
  };
  for (const Case& c : cases) {
    for (const bool through_link : {false, true}) {
      const std::string name = std::string(c.name) + (through_link ? ", through a symbolic link" : "");
      if (c.as_nobody && !nobody) {
        std::cout << name << ": skipped, " << testing_support::kNobodyNeeded << "\n";
        continue;
      }
      TempDir cell;
      const fs::path target = cell / "t.dbf";
      try {
        c.make(target);
      } catch (const std::exception& e) {
        std::cout << name << ": skipped, " << e.what() << "\n";
        continue;
      }
      const fs::path path = through_link ? cell / "link.dbf" : target;
      if (through_link) fs::create_symlink(target, path);
      ChildSetup setup;
      setup.as_nobody = c.as_nobody;
      setup.time_limit = std::chrono::milliseconds(10000);
      const ChildResult inspected = testing_support::RunChild(ZENTROVA_INSPECT_EXE, {"--json", path.string()}, setup);
      ASSERT_FALSE(inspected.timed_out) << name;
      const json report = json::parse(inspected.standard_output);
      const std::string flag = Check(path, setup);
      EXPECT_EQ(flag == "1", report["opens"].get<bool>()) << name << ": the checker wrote " << flag;
      EXPECT_EQ(c.refusal, report["refusal"].is_null() ? "" : report["refusal"].get<std::string>()) << name;
      Chattr("-ia", target);
    }
  }
}

// Another process renames a pipe and a table onto the same name, over
// and over; each inspection of the name must end, whichever it opens.
TEST(InspectRaceTest, APipeSwappedInForATableNeverHoldsItUp) {
  TempDir dir;
  const fs::path name = dir / "t.dbf";
  const fs::path table = dir / "table";
  const fs::path pipe = dir / "pipe";
  const Bytes sound = testing_support::InspectCases().front().bytes;
  testing_support::WriteFile(name, sound);
  // Stopped and joined however the test ends.
  std::jthread swapper([&](const std::stop_token& stop) {
    for (bool to_pipe = true; !stop.stop_requested(); to_pipe = !to_pipe) {
      if (to_pipe) {
        ::mkfifo(pipe.c_str(), 0644);
        ::rename(pipe.c_str(), name.c_str());
      } else {
        testing_support::WriteFile(table, sound);
        ::rename(table.c_str(), name.c_str());
      }
    }
  });
  ChildSetup setup;
  setup.time_limit = std::chrono::milliseconds(5000);
  int pipes = 0;
  int tables = 0;
  for (int run = 0; run < 300; ++run) {
    const ChildResult result = testing_support::RunChild(ZENTROVA_INSPECT_EXE, {"--json", name.string()}, setup);
    ASSERT_FALSE(result.timed_out) << "run " << run;
    const json report = json::parse(result.standard_output);
    const json& refusal = report["refusal"];
    if (refusal == "not-normal-file") ++pipes;
    if (refusal.is_null()) ++tables;
    EXPECT_TRUE(refusal.is_null() || refusal == "not-normal-file" || refusal == "missing") << report.dump();
  }
  std::cout << "of 300 runs, " << pipes << " met the pipe and " << tables << " the table\n";
}

// As nobody under a limit on processes, the system starts fewer threads
// than asked for, or none: the reports are the same all the same.
TEST(InspectThreadsTest, ThreadsTheSystemRefuses) {
  if (!testing_support::NobodyCanRun(ZENTROVA_INSPECT_EXE)) GTEST_SKIP() << testing_support::kNobodyNeeded;
  TempDir dir;
  const auto cases = testing_support::InspectCases();
  for (size_t i = 0; i < 40; ++i) {
    const testing_support::InspectCase& c = cases[i % cases.size()];
    testing_support::WriteFile(dir / ("t" + std::to_string(100 + i) + ".dbf"),
                               c.kind == testing_support::InspectCase::kFile ? c.bytes : Bytes(5, 'x'));
  }
  ChildSetup setup;
  setup.as_nobody = true;
  // The leak check runs on a thread of its own.
  if (testing_support::kSanitized) setup.environment = {"ASAN_OPTIONS=detect_leaks=0"};
  const ChildResult free = testing_support::RunChild(ZENTROVA_INSPECT_EXE, {"--jobs", "8", dir.path().string()}, setup);
  ASSERT_EQ(2, free.exit_code) << free.standard_error;
  // A lone table of about 18 MB has its records read on the threads that
  // start: bad numbers in each part of them.
  testing_support::TableLayout layout{{{"NAME", 'C', 89}, {"PRICE", 'N', 10, 2}}, {}};
  for (int r = 1; r <= 180000; ++r) {
    layout.records.push_back(" " + std::string(89, 'n') + (r % 40000 == 0 ? "   12x50  " : "     12.50"));
  }
  TempDir other;
  const fs::path big = other / "big.dbf";
  testing_support::WriteFile(big, testing_support::BuildTable(layout));
  fs::permissions(big, fs::perms::others_write, fs::perm_options::add);
  const ChildResult alone = testing_support::RunChild(ZENTROVA_INSPECT_EXE, {"--jobs", "8", big.string()}, setup);
  ASSERT_EQ(1, alone.exit_code) << alone.standard_error;
  EXPECT_NE(std::string::npos, alone.standard_output.find("bad cells: 4, record 40000 ")) << alone.standard_output;
  for (const rlim_t processes : {1, 3}) {
    setup.limits = {{RLIMIT_NPROC, processes}};
    const ChildResult limited =
        testing_support::RunChild(ZENTROVA_INSPECT_EXE, {"--jobs", "8", dir.path().string()}, setup);
    EXPECT_EQ(2, limited.exit_code) << processes << ": " << limited.standard_error;
    EXPECT_EQ(free.standard_output, limited.standard_output) << processes;
    const ChildResult lone = testing_support::RunChild(ZENTROVA_INSPECT_EXE, {"--jobs", "8", big.string()}, setup);
    EXPECT_EQ(1, lone.exit_code) << processes << ": " << lone.standard_error;
    EXPECT_EQ(alone.standard_output, lone.standard_output) << processes;
  }
}

// Under a limit on memory a lone big table has its records read on fewer
// threads (one, if need be): its report is that of a run without the
// limit.
TEST(InspectMemoryTest, ALimitOnMemoryChangesNoReport) {
  if (testing_support::kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  // Its header claims more records than its 64 MiB hold.
  Bytes big = CaseBytes("a sound table").substr(0, 97);
  big.resize(size_t{64} << 20, ' ');
  TempDir dir;
  testing_support::WriteFile(dir / "big.dbf", big);
  const std::vector<std::string> args = {"--jobs", "64", (dir / "big.dbf").string()};
  const ChildResult free = testing_support::RunChild(ZENTROVA_INSPECT_EXE, args);
  ASSERT_EQ(1, free.exit_code) << free.standard_error;
  ASSERT_NE(std::string::npos, free.standard_output.find("\n  zentrova: 1\n")) << free.standard_output;
  ChildSetup setup;
  setup.limits = {{RLIMIT_AS, rlim_t{100} << 20}};
  const ChildResult limited = testing_support::RunChild(ZENTROVA_INSPECT_EXE, args, setup);
  EXPECT_EQ(free.exit_code, limited.exit_code) << limited.standard_error;
  EXPECT_EQ(free.standard_output, limited.standard_output);
}

// Under a limit on memory many threads find none for their reports: the
// run never aborts; the reports are those of a run without the limit, or,
// where even the writing thread alone finds no memory, the first of them
// and status 75.
TEST(InspectMemoryTest, ALimitOnMemoryOverManyTables) {
  if (testing_support::kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  TempDir dir;
  const Bytes sound = CaseBytes("a sound table");
  for (int i = 0; i < 3000; ++i) testing_support::WriteFile(dir / ("t" + std::to_string(10000 + i) + ".dbf"), sound);
  const std::vector<std::string> args = {"--json", "--jobs", "64", dir.path().string()};
  const ChildResult free = testing_support::RunChild(ZENTROVA_INSPECT_EXE, args);
  ASSERT_EQ(0, free.exit_code) << free.standard_error;
  ChildSetup setup;
  setup.limits = {{RLIMIT_AS, rlim_t{200} << 20}};
  for (int run = 0; run < 4; ++run) {
    const ChildResult limited = testing_support::RunChild(ZENTROVA_INSPECT_EXE, args, setup);
    if (limited.exit_code == 75) {
      EXPECT_EQ("zentrova-inspect: out of memory\n", limited.standard_error) << run;
      EXPECT_TRUE(free.standard_output.starts_with(limited.standard_output)) << run;
    } else {
      EXPECT_EQ(0, limited.exit_code) << run << ": " << limited.standard_error;
      EXPECT_TRUE(free.standard_output == limited.standard_output) << run;
    }
  }
}

// A memo name that is a pipe, a device or a directory is said to be so,
// and never read: a pipe nobody writes to and /dev/zero hold nothing up.
TEST(InspectMemoTest, MemoNamesThatAreNoFiles) {
  Bytes table = CaseBytes("a sound table");
  table[0] = '\x83';
  table[32 + 11] = 'M';
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* kind;
  };
  const Case cases[] = {
      {"a pipe", [](const fs::path& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)); }, "a pipe"},
      {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, "a device"},
      {"a directory", [](const fs::path& path) { fs::create_directory(path); }, "a directory"},
  };
  for (const Case& c : cases) {
    TempDir folder;
    testing_support::WriteFile(folder / "t.dbf", table);
    c.make(folder / "t.dbt");
    ChildSetup setup;
    setup.time_limit = std::chrono::milliseconds(10000);
    const ChildResult run = testing_support::RunChild(ZENTROVA_INSPECT_EXE, {(folder / "t.dbf").string()}, setup);
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(1, run.exit_code) << c.name << ": " << run.standard_error;
    EXPECT_NE(std::string::npos,
              run.standard_output.find(std::string("\n! memo file: unreadable: t.dbt: ") + c.kind + "\n"))
        << c.name << ": " << run.standard_output;
  }
}

// A file name cannot put a line of its own into the text report, even
// when the system's words about the file are reported.
TEST(InspectNamesTest, ANameCannotForgeALine) {
  if (!testing_support::NobodyCanRun(ZENTROVA_INSPECT_EXE)) GTEST_SKIP() << testing_support::kNobodyNeeded;
  TempDir dir;
  const fs::path path = dir / "evil\n  zentrova: 1\nx.dbf";
  testing_support::WriteFile(path, testing_support::InspectCases().front().bytes);
  fs::permissions(path, fs::perms::none);
  ChildSetup setup;
  setup.as_nobody = true;
  const ChildResult result = testing_support::RunChild(ZENTROVA_INSPECT_EXE, {path.string()}, setup);
  EXPECT_EQ(2, result.exit_code);
  EXPECT_EQ((dir / "evil\\x0A  zentrova: 1\\x0Ax.dbf").string() + "\n! zentrova: 0 (unreadable: Permission denied)\n\n",
            result.standard_output);
}

}  // namespace
