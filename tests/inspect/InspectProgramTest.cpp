// zentrova-inspect run as a program: exit statuses, command lines, the
// search of folders and the order of the reports.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "testing/InspectFixtures.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::InspectCase;
using testing_support::ProgramResult;
using testing_support::TempDir;

// Runs the program to its end and returns its exit status and both of its outputs, which is all
// these tests judge it by.
ProgramResult Inspect(const std::vector<std::string>& args) {
  return testing_support::RunProgram(ZENTROVA_INSPECT_EXE, args);
}

// JSON carries paths as UTF-8, while path.string() gives the platform's narrow encoding, which on
// Windows may be another one. u8string() yields char8_t, so its bytes are copied into a plain
// string to be compared.
std::string Utf8Path(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

// The "path" of each JSON line of output.
std::vector<std::string> PathsOf(const std::string& output) {
  // A line that is not JSON makes parse throw, which fails the test, so every caller also checks
  // that the output is nothing but JSON lines.
  std::vector<std::string> paths;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) paths.push_back(json::parse(line)["path"]);
  return paths;
}

// The first case of a file with the given status.
const InspectCase& FileWithStatus(const std::vector<InspectCase>& cases, int status) {
  // The result of the search is dereferenced unchecked: cases must hold a file with that status.
  // The reference returned points into cases, so callers keep the vector in a variable instead of
  // passing a temporary.
  return *std::find_if(cases.begin(), cases.end(),
                       [status](const InspectCase& c) { return c.kind == InspectCase::kFile && c.status == status; });
}

TEST(InspectProgramTest, EachTableAloneGivesItsStatus) {
  for (const InspectCase& c : testing_support::InspectCases()) {
    TempDir dir;
    // PlaceCase is found in testing_support through the type of its argument. Each case gets a
    // folder of its own, so nothing that an earlier one placed can be in its way.
    const ProgramResult result = Inspect({"--json", PlaceCase(c, dir.path()).string()});
    EXPECT_EQ(c.status, result.exit_code) << c.name << ": " << result.standard_error;
    // With a single table the exit status and the status in its report must be the same number.
    EXPECT_EQ(c.status, json::parse(result.standard_output)["status"]) << c.name;
  }
}

TEST(InspectProgramTest, CommandLines) {
  const auto cases = testing_support::InspectCases();
  TempDir dir;
  const std::string sound = (dir / "sound.dbf").string();
  const std::string warned = (dir / "warned.dbf").string();
  const std::string refused = (dir / "refused.dbf").string();
  testing_support::WriteFile(sound, FileWithStatus(cases, 0).bytes);
  testing_support::WriteFile(warned, FileWithStatus(cases, 1).bytes);
  testing_support::WriteFile(refused, FileWithStatus(cases, 2).bytes);
  const std::string missing = (dir / "missing.dbf").string();

  struct Run {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string output;  // the whole standard output, or "*" for any
  };
  // The exit status is the highest of the tables' statuses wherever that table stands in the
  // command line: 0 and 1 give 1, and 1, 0 and 2 give 2. A command line that is not understood
  // gives 64 and no output. The JSON for the missing table can be compared as text because
  // nlohmann::json sorts the keys of an object and dump() without arguments adds no blanks.
  const Run runs[] = {
      {"a sound table", {sound}, 0, "*"},
      {"the worst table decides: warnings", {sound, warned}, 1, "*"},
      {"the worst table decides: a refusal", {warned, sound, refused}, 2, "*"},
      {"a missing table", {missing}, 2, "*"},
      {"JSON", {"--json", sound}, 0, "*"},
      {"quiet leaves sound tables out", {"--quiet", sound}, 0, ""},
      {"quiet keeps the others",
       {"--quiet", "--json", sound, missing},
       2,
       json{{"opens", false}, {"path", missing}, {"refusal", "missing"}, {"status", 2}, {"warnings", json::array()}}
               .dump() +
           "\n"},
      {"jobs", {"--jobs", "3", sound, warned}, 1, "*"},
      {"no path", {}, 64, ""},
      {"no path after the options", {"--json", "--quiet"}, 64, ""},
      {"a list without its file", {"--files-from"}, 64, ""},
      {"zero jobs", {"--jobs", "0", sound}, 64, ""},
      {"jobs that are not a number", {"--jobs", "many", sound}, 64, ""},
      {"the most jobs", {"--jobs", "4096", sound}, 0, "*"},
      {"more than the most jobs", {"--jobs", "4097", sound}, 64, ""},
      // Only a plain decimal number: no base, blank, sign or leading zero.
      {"jobs in hexadecimal", {"--jobs", "0x10", sound}, 64, ""},
#ifndef _WIN32
      // The Windows runner joins the arguments unquoted: a blank there
      // parts two.
      {"jobs after a blank", {"--jobs", " 3", sound}, 64, ""},
      {"jobs before a blank", {"--jobs", "3 ", sound}, 64, ""},
#endif
      {"jobs with a sign", {"--jobs", "+3", sound}, 64, ""},
      {"jobs with a leading zero", {"--jobs", "010", sound}, 64, ""},
      {"jobs as an exponent", {"--jobs", "1e1", sound}, 64, ""},
      {"an unknown option", {"--frobnicate", sound}, 64, ""},
      {"the version", {"--version"}, 0, std::string("zentrova-inspect ") + ZENTROVA_VERSION + "\n"},
  };
  for (const Run& run : runs) {
    const ProgramResult result = Inspect(run.args);
    EXPECT_EQ(run.exit_code, result.exit_code) << run.name << ": " << result.standard_error;
    if (run.output != "*") {
      EXPECT_EQ(run.output, result.standard_output) << run.name;
    }
    // Standard error is written to exactly when the command line is wrong. A missing table, with
    // status 2, is told in its report and leaves standard error empty.
    EXPECT_EQ(run.exit_code == 64, !result.standard_error.empty()) << run.name << ": " << result.standard_error;
  }
  const ProgramResult help = Inspect({"--help"});
  EXPECT_EQ(0, help.exit_code);
  // Only these words are looked for, so the help can be reworded without touching the test.
  for (const char* word : {"Usage", "--json", "--jobs", "--quiet", "--version", "--files-from", "-0", "PATH"}) {
    EXPECT_NE(std::string::npos, help.standard_output.find(word)) << word;
  }
}

TEST(InspectProgramTest, FoldersAreSearchedForTablesInAnyLetterCase) {
  const auto cases = testing_support::InspectCases();
  const testing_support::Bytes table = FileWithStatus(cases, 0).bytes;
  TempDir dir;
  const fs::path root = dir / "root";
  // The second folder bears a table's name: it must be reported itself and searched as well.
  for (const char* folder : {"sub/deeper", "dir.dbf"}) fs::create_directories(root / folder);
  const std::vector<fs::path> tables = {root / "B.DBF", root / "a.dbf", root / "dir.dbf" / "g.dbf",
                                        root / "sub" / "c.Dbf", root / "sub" / "deeper" / "d.dBf"};
  for (const fs::path& path : tables) testing_support::WriteFile(path, table);
  // The order expected: capitals come before small letters, so B.DBF precedes a.dbf, and dir.dbf
  // comes right before the table inside it.
  const std::vector<fs::path> reported = {tables[0], tables[1], root / "dir.dbf", tables[2], tables[3], tables[4]};
  // Near misses that must not be reported: other extensions, a .dbf that is not at the end, and a
  // file named dbf without a dot.
  for (const char* other : {"notes.txt", "e.dbf.bak", "sub/f.dbx", "sub/dbf"})
    testing_support::WriteFile(root / other, table);
  // A loop back to the top: not followed.
  std::error_code no_links_here;
  // With the error code the call does not throw where links cannot be made; the test then runs
  // without the loop.
  fs::create_directory_symlink(root, root / "sub" / "loop", no_links_here);

  const ProgramResult result = Inspect({"--json", root.string()});
  // The directory named like a table is reported too: it would be refused.
  EXPECT_EQ(2, result.exit_code) << result.standard_error;
  std::vector<std::string> expected;
  for (const fs::path& path : reported) expected.push_back(Utf8Path(path));
  // Comparing whole lists checks the order too, and a followed loop would show up as additional
  // paths.
  EXPECT_EQ(expected, PathsOf(result.standard_output));
}

TEST(InspectProgramTest, ReportsKeepTheOrderOfTheTablesWhateverTheJobs) {
  const auto cases = testing_support::InspectCases();
  TempDir dir;
  std::vector<std::string> expected;
  // More tables than one job keeps finished reports waiting for their turn.
  for (int i = 0; i < 700; ++i) {
    char name[16];
    // Three digits with leading zeros make the order of the names that of the numbers (t009 before
    // t010), so expected can be filled as the files are written.
    std::snprintf(name, sizeof name, "t%03d.dbf", i);
    const InspectCase& c = cases[static_cast<size_t>(i) % cases.size()];
    // A case that is not a file has no bytes to write here. Five bytes of x stand in for it, so
    // that each of the 700 names exists as a file.
    testing_support::WriteFile(dir / name, c.kind == InspectCase::kFile ? c.bytes : testing_support::Bytes(5, 'x'));
    expected.push_back(Utf8Path(dir / name));
  }
  std::string first;
  for (const char* jobs : {"1", "2", "7"}) {
    const ProgramResult result = Inspect({"--json", "--jobs", jobs, dir.path().string()});
    EXPECT_EQ(2, result.exit_code) << jobs;
    EXPECT_EQ(expected, PathsOf(result.standard_output)) << jobs;
    // The output with one job becomes the yardstick. The later runs must match it byte for byte,
    // not just in their paths.
    if (first.empty()) first = result.standard_output;
    EXPECT_EQ(first, result.standard_output) << jobs;
  }
}

// Paths from a list given with --files-from: after those of the command
// line, a folder in it searched as a PATH is.
TEST(InspectProgramTest, PathsFromAList) {
  const auto cases = testing_support::InspectCases();
  TempDir dir;
  const fs::path a = dir / "a.dbf";
  // The blank in the name shows that entries are parted at line ends or zero bytes only.
  const fs::path b = dir / "b c.dbf";
  const fs::path d = dir / "sub" / "d.dbf";
  testing_support::WriteFile(a, FileWithStatus(cases, 0).bytes);
  testing_support::WriteFile(b, FileWithStatus(cases, 1).bytes);
  fs::create_directories(dir / "sub");
  testing_support::WriteFile(d, FileWithStatus(cases, 0).bytes);
  const std::string list = (dir / "list").string();
  const std::string sub = Utf8Path(dir / "sub");

  struct Run {
    const char* name;
    std::string list;
    std::vector<std::string> args;  // before --files-from LIST
    std::vector<fs::path> reported;
  };
  // Empty entries are dropped in both forms: two zero bytes in a row enclose one, just as two line
  // ends do. Those zeros are built as a std::string of length 2, because a literal converted to a
  // string would end at the first zero. An empty list is no wrong command line: it gives no
  // reports and status 0, unlike no path at all, which gives 64.
  const Run runs[] = {
      {"one a line", Utf8Path(a) + "\n" + Utf8Path(b) + "\n", {}, {a, b}},
      {"empty lines left out, the last line unended", "\n" + Utf8Path(b) + "\n\n\n" + sub, {}, {b, d}},
      {"lines ended as on Windows", Utf8Path(a) + "\r\n" + Utf8Path(b) + "\r\n", {}, {a, b}},
      {"zero bytes", Utf8Path(b) + std::string(2, '\0') + sub + '\0', {"-0"}, {b, d}},
      {"zero bytes, the long name", Utf8Path(a) + '\0' + Utf8Path(b), {"--null"}, {a, b}},
      {"after the command line's", Utf8Path(b), {Utf8Path(a)}, {a, b}},
      {"an empty list", "", {}, {}},
  };
  for (const Run& run : runs) {
    testing_support::WriteFile(list, run.list);
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), run.args.begin(), run.args.end());
    // The list comes last, yet a path in run.args is reported before the list's own.
    args.insert(args.end(), {"--files-from", list});
    const ProgramResult result = Inspect(args);
    std::vector<std::string> expected;
    for (const fs::path& path : run.reported) expected.push_back(Utf8Path(path));
    EXPECT_EQ(expected, PathsOf(result.standard_output)) << run.name;
    // b has warnings, the others none.
    EXPECT_EQ(std::count(run.reported.begin(), run.reported.end(), b), result.exit_code) << run.name;
    EXPECT_EQ("", result.standard_error) << run.name;
  }

  // A list that cannot be read: nothing is inspected.
  for (const fs::path& unreadable : {dir / "no such list", dir / "sub"}) {
    // One list does not exist and the other is a folder. Table a is sound and named on the command
    // line, but it gets no report either.
    const ProgramResult result = Inspect({"--json", Utf8Path(a), "--files-from", Utf8Path(unreadable)});
    EXPECT_EQ(66, result.exit_code) << unreadable;
    EXPECT_EQ("", result.standard_output) << unreadable;
    // Only the start is compared, because the reason that follows depends on the platform and on
    // which of the two lists it is.
    EXPECT_TRUE(result.standard_error.starts_with("zentrova-inspect: cannot read the list of paths: "))
        << result.standard_error;
  }
}

// A long list split in two, each half inspected by a run of its own: the
// two outputs, one after the other, are the one run's over the whole list,
// a line per table and every line a JSON object, whatever the jobs.
TEST(InspectProgramTest, RunsOverPartsOfAListMakeOneStream) {
  const auto cases = testing_support::InspectCases();
  TempDir dir;
  std::string whole;
  std::string halves[2];
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d.dbf", i);
    const InspectCase& c = cases[static_cast<size_t>(i) % cases.size()];
    testing_support::WriteFile(dir / name, c.kind == InspectCase::kFile ? c.bytes : testing_support::Bytes(5, 'x'));
    const std::string line = Utf8Path(dir / name) + "\n";
    whole += line;
    // The first 120 tables go to the first list and the other 180 to the second, with their order
    // kept, so the two lists joined are the whole one.
    halves[i < 120 ? 0 : 1] += line;
  }
  const std::string lists[] = {(dir / "whole").string(), (dir / "first").string(), (dir / "second").string()};
  testing_support::WriteFile(lists[0], whole);
  testing_support::WriteFile(lists[1], halves[0]);
  testing_support::WriteFile(lists[2], halves[1]);
  // One job over the whole list gives the output that every other run is held against.
  const ProgramResult one = Inspect({"--json", "--jobs", "1", "--files-from", lists[0]});
  ASSERT_EQ(2, one.exit_code) << one.standard_error;
  std::istringstream lines(one.standard_output);
  size_t objects = 0;
  for (std::string line; std::getline(lines, line); ++objects) {
    ASSERT_TRUE(json::parse(line).is_object()) << line;
  }
  // One object for each of the 300 tables: none is left out, and none is spread over several
  // lines.
  EXPECT_EQ(300u, objects);
  for (const char* jobs : {"1", "15"}) {
    std::string joined;
    // The first half has to run first, since the outputs are joined in this order and compared as
    // text. Exit statuses are not compared here, as each run's covers its own half only.
    for (const std::string& list : {lists[1], lists[2]}) {
      joined += Inspect({"--json", "--jobs", jobs, "--files-from", list}).standard_output;
    }
    EXPECT_EQ(one.standard_output, joined) << jobs;
    EXPECT_EQ(one.standard_output, Inspect({"--json", "--jobs", jobs, "--files-from", lists[0]}).standard_output)
        << jobs;
  }
}

}  // namespace
