// The search of folders meets real faults: folders it may not list, a
// limit on open files, paths longer than the system takes, and it reads
// folders without touching their access time. Every fault is reported in
// its place, the search goes on, and the run ends with status 2. Linux
// only: users, limits and mounts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "testing/InspectFixtures.h"
#include "testing/TestSupport.h"
#include "tests/inspect/InspectRunPosix.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::ChildResult;
using testing_support::ChildSetup;
using testing_support::TempDir;

testing_support::Bytes Sound() { return testing_support::InspectCases().front().bytes; }

ChildResult Inspect(const std::vector<std::string>& args, const ChildSetup& setup = {}) {
  return testing_support::RunChild(ZENTROVA_INSPECT_EXE, args, setup);
}

// Each JSON line's path, refusal and detail, as "path refusal: detail".
std::vector<std::string> Outcomes(const std::string& output) {
  std::vector<std::string> outcomes;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line);
    std::string outcome = j["path"].get<std::string>();
    if (!j["refusal"].is_null()) outcome += " " + j["refusal"].get<std::string>();
    if (j.contains("detail")) outcome += ": " + j["detail"].get<std::string>();
    outcomes.push_back(outcome);
  }
  return outcomes;
}

TEST(InspectSearchTest, FoldersThatCannotBeListedAreReportedAndTheSearchGoesOn) {
  if (!testing_support::NobodyCanRun(ZENTROVA_INSPECT_EXE)) GTEST_SKIP() << testing_support::kNobodyNeeded;
  TempDir dir;
  const fs::path root = dir / "root";
  fs::create_directories(root / "locked" / "inside");
  fs::create_directories(root / "open");
  for (const char* table : {"a.dbf", "locked/b.dbf", "locked/inside/c.dbf", "open/d.dbf", "z.dbf"}) {
    testing_support::WriteFile(root / table, Sound());
    fs::permissions(root / table, fs::perms::all);
  }
  fs::permissions(root / "locked", fs::perms::owner_all);
  ChildSetup nobody;
  nobody.as_nobody = true;
  const std::string locked = (root / "locked").string();

  // Named on the command line, in text and in JSON.
  const ChildResult text = Inspect({locked}, nobody);
  EXPECT_EQ(2, text.exit_code) << text.standard_error;
  EXPECT_EQ(locked + "\n! not searched: Permission denied\n\n", text.standard_output);
  const ChildResult named = Inspect({"--json", locked}, nobody);
  EXPECT_EQ(2, named.exit_code) << named.standard_error;
  EXPECT_EQ(std::vector<std::string>{locked + " not-searched: Permission denied"}, Outcomes(named.standard_output));

  // Met below a folder: the tables before and after it are reported.
  const ChildResult below = Inspect({"--json", root.string()}, nobody);
  EXPECT_EQ(2, below.exit_code) << below.standard_error;
  const std::vector<std::string> expected = {(root / "a.dbf").string(), locked + " not-searched: Permission denied",
                                             (root / "open/d.dbf").string(), (root / "z.dbf").string()};
  EXPECT_EQ(expected, Outcomes(below.standard_output));
  const ChildResult quiet = Inspect({"--quiet", root.string()}, nobody);
  EXPECT_EQ(2, quiet.exit_code);
  EXPECT_EQ(locked + "\n! not searched: Permission denied\n\n", quiet.standard_output);
}

// The list of --files-from on standard input, through a real pipe: one
// path a line, or ended by zero bytes, which alone let a name hold a line
// feed. A closed standard input is no list.
TEST(InspectSearchTest, AListOnStandardInput) {
  TempDir dir;
  const std::string a = (dir / "a.dbf").string();
  const std::string odd = (dir / "x\ny.dbf").string();
  testing_support::WriteFile(a, Sound());
  testing_support::WriteFile(odd, Sound());
  struct Case {
    const char* name;
    const char* script;  // $1 the program, $2 and $3 the paths
    int exit_code;
    std::vector<std::string> outcomes;
    std::string standard_error;
  };
  const std::string x = (dir / "x").string();
  const std::string y = "y.dbf";  // the rest of the odd name, on a line of its own
  const Case cases[] = {
      {"lines",
       "printf '%s\\n' \"$2\" \"$3\" | \"$1\" --json --files-from -",
       2,
       {a, x + " missing", y + " missing"},
       ""},
      {"zero bytes", "printf '%s\\0' \"$2\" \"$3\" | \"$1\" --json -0 --files-from -", 0, {a, odd}, ""},
      {"nothing", "\"$1\" --json --files-from - </dev/null", 0, {}, ""},
      {"closed",
       "\"$1\" --json --files-from - <&-",
       66,
       {},
       "zentrova-inspect: cannot read the list of paths: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    const ChildResult result =
        testing_support::RunChild("/bin/sh", {"-c", c.script, "sh", ZENTROVA_INSPECT_EXE, a, odd});
    EXPECT_EQ(c.exit_code, result.exit_code) << c.name << ": " << result.standard_error;
    EXPECT_EQ(c.outcomes, Outcomes(result.standard_output)) << c.name;
    EXPECT_EQ(c.standard_error, result.standard_error) << c.name;
  }
}

TEST(InspectSearchTest, ALimitOnOpenFiles) {
  TempDir dir;
  const fs::path root = dir / "root";
  fs::path folder = root;
  for (int depth = 0; depth < 12; ++depth) {
    fs::create_directories(folder);
    testing_support::WriteFile(folder / "t.dbf", Sound());
    folder /= "d";
  }
  // Standard input, output and error take three numbers, and one is
  // left: the search lists every folder, one at a time, and each table
  // takes that number for its one open, as the checker's would.
  if (testing_support::kSanitized) {
    std::cout << "one descriptor left: skipped, the sanitizers' runtime takes more\n";
  } else {
    ChildSetup four;
    four.limits = {{RLIMIT_NOFILE, 4}};
    const ChildResult one = Inspect({"--json", "--jobs", "1", root.string()}, four);
    EXPECT_EQ(0, one.exit_code) << one.standard_error;
    const std::vector<std::string> outcomes = Outcomes(one.standard_output);
    EXPECT_EQ(12u, outcomes.size());
    for (const std::string& outcome : outcomes) EXPECT_TRUE(outcome.ends_with("t.dbf")) << outcome;
  }
  // Enough for all, the folders 12 deep: every table, sound.
  ChildSetup twelve;
  twelve.limits = {{RLIMIT_NOFILE, 12}};
  const ChildResult all = Inspect({"--json", "--jobs", "2", root.string()}, twelve);
  EXPECT_EQ(0, all.exit_code) << all.standard_error;
  EXPECT_EQ(12u, Outcomes(all.standard_output).size());
}

// Makes the folders of names below base one at a time, each relative to
// the one before, so that the whole path may pass PATH_MAX.
void MakeDeep(const fs::path& base, const std::vector<std::string>& names, const std::string& table_name) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (const std::string& name : names) {
    ASSERT_EQ(0, ::mkdirat(fd, name.c_str(), 0755)) << name.size();
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  const testing_support::Bytes table = Sound();
  const int file = ::openat(fd, table_name.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(static_cast<ssize_t>(table.size()), ::write(file, table.data(), table.size()));
  ::close(file);
  ::close(fd);
}

TEST(InspectSearchTest, PathsLongerThanTheSystemTakes) {
  TempDir dir;
  const fs::path root = dir / "root";
  fs::create_directories(root);
  testing_support::WriteFile(root / "a.dbf", Sound());
  testing_support::WriteFile(root / "z.dbf", Sound());
  // Folders of 200 characters until the next one would pass PATH_MAX: a
  // table in the last one has a path that is too long, and so has a
  // folder beside it.
  std::vector<std::string> names;
  fs::path deepest = root / "deep";
  names.push_back("deep");
  while (deepest.native().size() + 201 < PATH_MAX) {
    names.push_back(std::string(200, 'f'));
    deepest /= names.back();
  }
  const std::string long_name = std::string(120, 't') + ".dbf";
  MakeDeep(root, names, long_name);
  testing_support::WriteFile(root / "b.dbf", Sound());
  const std::string too_long = deepest.string() + "/" + std::string(150, 'g');
  {
    // The folder beside the table, made through the deepest folder.
    const int fd = ::open(deepest.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ::mkdirat(fd, std::string(150, 'g').c_str(), 0755));
    ::close(fd);
  }
  const std::string long_table = deepest.string() + "/" + long_name;
  ASSERT_GT(long_table.size(), static_cast<size_t>(PATH_MAX));

  const ChildResult result = Inspect({"--json", root.string()});
  EXPECT_EQ(2, result.exit_code) << result.standard_error;
  const std::vector<std::string> expected = {(root / "a.dbf").string(), (root / "b.dbf").string(),
                                             too_long + " not-searched: File name too long",
                                             long_table + " unreadable: File name too long", (root / "z.dbf").string()};
  EXPECT_EQ(expected, Outcomes(result.standard_output));
}

// On a file system that updates access times at every read, the owner's
// run leaves the folders' alone; another user's run updates them, as the
// system allows only the owner to read without.
TEST(InspectSearchTest, FoldersKeepTheirAccessTimesForTheirOwner) {
  if (!testing_support::NobodyCanRun(ZENTROVA_INSPECT_EXE)) GTEST_SKIP() << testing_support::kNobodyNeeded;
  TempDir dir;
  const std::string result = testing_support::WithTmpfs(dir.path().string(), MS_STRICTATIME, "mode=755", [&] {
    const fs::path root = dir / "root";
    fs::create_directories(root / "sub");
    testing_support::WriteFile(root / "sub" / "t.dbf", Sound());
    fs::permissions(root / "sub" / "t.dbf", fs::perms::all);
    const timespec past[2] = {{1000000000, 0}, {UTIME_OMIT, UTIME_OMIT}};
    std::string failures;
    for (const bool as_nobody : {false, true}) {
      for (const fs::path& folder : {root, root / "sub"}) ::utimensat(AT_FDCWD, folder.c_str(), past, 0);
      ChildSetup setup;
      setup.as_nobody = as_nobody;
      const ChildResult run = Inspect({root.string()}, setup);
      if (run.exit_code != 0) failures += "exit status " + std::to_string(run.exit_code) + "; ";
      for (const fs::path& folder : {root, root / "sub"}) {
        struct stat st {};
        ::stat(folder.c_str(), &st);
        if ((st.st_atim.tv_sec == past[0].tv_sec) != !as_nobody) {
          failures += folder.string() + (as_nobody ? ": kept its access time as nobody; " : ": access time changed; ");
        }
      }
    }
    return failures;
  });
  if (result.starts_with("skip: ")) GTEST_SKIP() << result;
  EXPECT_EQ("", result);
}

}  // namespace
