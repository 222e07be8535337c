// zentrova-repair run as a program: its exit status bits over several
// tables, the usage errors, a dry run that writes nothing, and its JSON
// lines.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#ifdef _WIN32
#include "testing/RunProgramWin32.h"
#else
#include <unistd.h>
#endif

#include "diagnosis/ReportText.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"
#include "testing/WriterFixtures.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::Names;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Hands back the exit code unchecked, because most callers here expect a nonzero one: the program
// reports a mend or a problem through its status, so each test compares the bits itself.
ProgramResult Repair(const std::vector<std::string>& args) {
  return testing_support::RunProgram(ZENTROVA_REPAIR_EXE, args);
}

// The layout behind the offsets in the tests below: 32 bytes of header, 32 for the one field and 1
// terminator make 65, then each record takes 1 flag byte and 10 of text. Records start at 65 and
// 76, the end marker sits at 87, and the table is 88 bytes long.
const Bytes kSound = BuildTable({{{"NAME", 'C', 10}}, {" Ann       ", " Bob       "}});
// Dropping 4 bytes takes the end marker and the last 3 bytes of Bob's record. The header still
// counts 2 records, while the file holds one whole one and 8 of the 11 bytes of the second.
const Bytes kCut = kSound.substr(0, kSound.size() - 4);
// The first byte of a record is its deletion flag, a blank or an asterisk in a regular table. The
// question mark is neither, so a run without --odd-flags leaves it as a problem.
const Bytes kOdd = BuildTable({{{"NAME", 'C', 10}}, {"?Ann       "}});

// GoogleTest builds a new fixture for each test, so every test starts from its own folder with the
// same three tables and may overwrite them without affecting the others.
class RepairProgramTest : public ::testing::Test {
 protected:
  // The folder member is constructed before this body runs, so the paths below can already be
  // built from it.
  RepairProgramTest() {
    WriteFile(sound(), kSound);
    WriteFile(cut(), kCut);
    WriteFile(odd(), kOdd);
  }

  std::string sound() const { return (dir_ / "sound.dbf").string(); }
  std::string cut() const { return (dir_ / "cut.dbf").string(); }
  std::string odd() const { return (dir_ / "odd.dbf").string(); }
  // Never written by the fixture, so that runs can be given a table that cannot be read. The list
  // of names in ExpectUntouched also fails if a run creates it.
  std::string missing() const { return (dir_ / "missing.dbf").string(); }

  // Every file as it was, and nothing more.
  void ExpectUntouched(const std::string& name) const {
    EXPECT_EQ(kSound, ReadFile(sound())) << name;
    EXPECT_EQ(kCut, ReadFile(cut())) << name;
    EXPECT_EQ(kOdd, ReadFile(odd())) << name;
    // Comparing the whole set of names catches what the byte comparisons cannot: an output, a
    // backup, a side file or a temporary file left in the folder.
    EXPECT_EQ((std::set<std::string>{"sound.dbf", "cut.dbf", "odd.dbf"}), Names(dir_.path())) << name;
  }

  TempDir dir_;
};

// The exit status is a set of bits: 1 for a mend, 4 for a problem left, 8 for an operational error
// such as an unreadable table, 16 for a usage error. Bits of several tables are combined, so
// missing, odd, cut and sound together give 8 + 4 + 1 + 0 = 13.
TEST_F(RepairProgramTest, StatusBitsAddUpOverTheTables) {
  struct Run {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  // No run in this table may write. Those with a status below 16 name neither an output nor
  // --in-place without --dry-run, and the usage errors must be found before any table is touched,
  // even where a valid one is named.
  const Run runs[] = {
      {"nothing to mend", {sound()}, 0},
      {"a mend", {cut()}, 1},
      {"a problem left", {odd()}, 4},
      {"a table that cannot be read", {missing()}, 8},
      {"a mend and a problem left", {sound(), cut(), odd()}, 5},
      {"all of them", {missing(), odd(), cut(), sound()}, 13},
      {"the odd flags mended as asked", {"--odd-flags=deleted", odd()}, 1},
      {"an end marker asked for a table that has one", {"--end-marker", sound()}, 0},
      {"a code page the table declares already", {"--code-page", "866", sound()}, 0},
      {"a code page it does not", {"--code-page", "1251", sound()}, 1},
      {"the code page of the text, which ASCII does not tell", {"--code-page=auto", sound()}, 4},
      {"an explicit dry run", {"--dry-run", cut()}, 1},
      {"a dry run in place", {"--dry-run", "--in-place", cut()}, 1},
      {"usage: no table", {}, 16},
      {"usage: an unknown option", {"--mend-everything", cut()}, 16},
      {"usage: in place and to an output", {"--in-place", "--output", (dir_ / "new.dbf").string(), cut()}, 16},
      {"usage: an output for two tables", {"--output", (dir_ / "new.dbf").string(), cut(), odd()}, 16},
      {"usage: odd flags of no kind", {"--odd-flags=maybe", odd()}, 16},
      {"a count from the file, where the header's is not below it", {"--count-from=file", cut()}, 1},
      {"usage: a count from neither", {"--count-from=both", cut()}, 16},
      {"usage: a code page without a language driver", {"--code-page", "65001", cut()}, 16},
      {"usage: a code page that is no number", {"--code-page", "cyrillic", cut()}, 16},
      {"usage: --force without an output", {"--force", cut()}, 16},
      {"usage: a backup suffix without --in-place", {"--backup", ".old", cut()}, 16},
      {"usage: an empty backup suffix", {"--in-place", "--backup", "", cut()}, 16},
      {"usage: the side file's suffix as the backup's", {"--in-place", "--backup", ".cut", cut()}, 16},
      {"usage: a backup suffix with a separator", {"--in-place", "--backup", "/x", cut()}, 16},
      {"usage: an empty output", {"--output", "", cut()}, 16},
  };
  for (const Run& run : runs) {
    const ProgramResult result = Repair(run.args);
    EXPECT_EQ(run.status, result.exit_code) << run.name << ": " << result.standard_error;
    // A usage error has to explain itself on standard error; the status alone would not tell the
    // user which argument was wrong.
    if (run.status == 16) {
      EXPECT_NE("", result.standard_error) << run.name;
    }
    // Checked after each run and not once at the end, so a failure names the run that changed the
    // folder.
    ExpectUntouched(run.name);
  }
}

TEST_F(RepairProgramTest, ACountBelowTheRecordsIsTakenOnlyAsTheOptionSays) {
  // The header counts one record of two.
  const Bytes low = BuildTable({{{"NAME", 'C', 10}}, {" Ann       ", " Bob       "}, true, 1});
  const std::string table = (dir_ / "low.dbf").string();
  struct Run {
    const char* name;
    std::vector<std::string> args;
    int status;
    Bytes result;  // "" for none
  };
  // One table, three outcomes: without an option the tool refuses to choose and writes no output,
  // the header's count keeps Ann alone, and the file's count gives both records, byte for byte the
  // sound table.
  const Run runs[] = {
      {"no option: refused", {}, 4, ""},
      {"the header's count", {"--count-from=header"}, 1, BuildTable({{{"NAME", 'C', 10}}, {" Ann       "}})},
      {"the file's records", {"--count-from=file"}, 1, kSound},
  };
  for (const Run& run : runs) {
    WriteFile(table, low);
    // An output left by the run before would be refused without --force and turn the status into
    // 8. Removing a file that is not there is no error, which covers the first round.
    fs::remove(dir_ / "new.dbf");
    fs::remove(dir_ / "new.dbf.cut");
    std::vector<std::string> args = run.args;
    args.insert(args.end(), {"--output", (dir_ / "new.dbf").string(), table});
    const ProgramResult result = Repair(args);
    EXPECT_EQ(run.status, result.exit_code) << run.name << ": " << result.standard_output;
    EXPECT_EQ(low, ReadFile(table)) << run.name;
    EXPECT_EQ(run.result, fs::exists(dir_ / "new.dbf") ? ReadFile(dir_ / "new.dbf") : "") << run.name;
  }
}

TEST_F(RepairProgramTest, AnEmptySuffixOrOutputAfterAnEqualsSignIsSaidToBeEmpty) {
  // With the equals sign the option and its empty value arrive as one argument, a different path
  // from the separate empty argument tried in the status table.
  const std::pair<const char*, const char*> cases[] = {{"--backup=", "--backup: the suffix is empty"},
                                                       {"--output=", "--output: the name is empty"}};
  for (const auto& [option, message] : cases) {
    const ProgramResult result = Repair({"--in-place", option, cut()});
    EXPECT_EQ(16, result.exit_code) << option;
    // The status cannot tell the cases apart: --output next to --in-place is a usage error of its
    // own and also gives 16. The message shows that the empty value was what the program noticed.
    EXPECT_NE(std::string::npos, result.standard_error.find(message)) << option << ": " << result.standard_error;
    ExpectUntouched(option);
  }
}

// The report's numbers follow from the cut table: the record count is a little-endian 32-bit
// number at offset 4, going from 2 to 1, and the stray bytes begin at 65 + 11 = 76, where 84 - 76
// = 8 bytes of Bob's record remain.
TEST_F(RepairProgramTest, TheDryRunShowsEachMend) {
  const ProgramResult result = Repair({cut()});
  EXPECT_EQ(1, result.exit_code);
  // The path as the report shows every name: escaped (on Windows its
  // backslashes doubled).
  EXPECT_EQ(inspect::ShownText(cut()) + "\n" +
                "  would mend record-count at 4: 02 00 00 00 -> 01 00 00 00 (the header counts 2 records, the file "
                "holds 1 whole one)\n"
                "  would mend stray-bytes at 76: 20 42 6F 62 20 20 20 20 -> 1A (8 bytes after the last whole record go "
                "to the side "
                "file, one end marker in their place)\n"
                "  would cut 8 bytes at 76 to the side file\n"
                "  dry run: nothing written\n"
                "  before: zentrova: 1, warnings: record-count, stray-bytes\n\n",
            result.standard_output);
  ExpectUntouched("the dry run");
}

TEST_F(RepairProgramTest, JsonLinesOfEachTable) {
  const std::string output = (dir_ / "new.dbf").string();
  const ProgramResult result = Repair({"--json", "--output", output, cut()});
  ASSERT_EQ(1, result.exit_code) << result.standard_error;
  // The whole output parses as one document because one table gives one line. The run over two
  // tables below has to be split into lines first.
  const json j = json::parse(result.standard_output);
  EXPECT_EQ(cut(), j["path"]);
  EXPECT_EQ(1, j["status"]);
  EXPECT_EQ("record-count", j["mends"][0]["what"]);
  EXPECT_EQ(4, j["mends"][0]["offset"]);
  EXPECT_EQ("02 00 00 00", j["mends"][0]["old"]);
  EXPECT_EQ("01 00 00 00", j["mends"][0]["new"]);
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments. Pairs that start with a string make an object here; the two plain strings
  // compared with the warnings below make an array.
  EXPECT_EQ((json{{"offset", 76}, {"length", 8}}), j["cuts"][0]);
  EXPECT_EQ(output, j["written"]["result"]);
  EXPECT_EQ(output + ".cut", j["written"]["cut"]);
  // With --output the source stays where it is, so there is no backup to name and the field is
  // null.
  EXPECT_EQ(nullptr, j["written"]["backup"]);
  EXPECT_EQ((json{"record-count", "stray-bytes"}), j["before"]["warnings"]);
  EXPECT_EQ(json::array(), j["after"]["warnings"]);
  EXPECT_EQ(kCut, ReadFile(cut()));

  // Neither --output nor --in-place is given, so this is a dry run. The status is 4 for the
  // refused flag plus 8 for the table that cannot be read.
  const ProgramResult two = Repair({"--json", odd(), missing()});
  EXPECT_EQ(12, two.exit_code);
  std::istringstream lines(two.standard_output);
  std::string line;
  // An assertion, since going on without a line would make the parser throw on empty text and hide
  // the real failure.
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ("odd-flags", json::parse(line)["refusals"][0]["what"]);
  ASSERT_TRUE(std::getline(lines, line));
  // A table that cannot be read still gets its line, in the order of the arguments, with an error
  // in it.
  EXPECT_EQ("missing", json::parse(line)["error"]);
}

TEST_F(RepairProgramTest, AnOutputThatExistsIsReplacedOnlyWhenForced) {
  const std::string output = (dir_ / "new.dbf").string();
  WriteFile(output, "old");
  const ProgramResult refused = Repair({"--output", output, cut()});
  EXPECT_EQ(8, refused.exit_code);
  // The refusal concerns one table, so it is looked for in the report on standard output, whereas
  // usage errors go to standard error.
  EXPECT_NE(std::string::npos, refused.standard_output.find("the output exists: add --force to replace it"))
      << refused.standard_output;
  EXPECT_EQ("old", ReadFile(output));
  EXPECT_EQ(1, Repair({"--force", "--output", output, cut()}).exit_code);
  // The forced output holds the one whole record and a new end marker, 65 + 11 + 1 = 77 bytes,
  // with nothing of the old content left.
  EXPECT_EQ(BuildTable({{{"NAME", 'C', 10}}, {" Ann       "}}), ReadFile(output));
}

#ifndef _WIN32
// True when root may run the repair as nobody here: a build in a folder
// only its owner may enter (one made by mktemp -d) cannot be run so.
bool NobodyCanRunRepair() {
  // The order matters: the probe is started only for root and only when runuser exists. Asking for
  // --version touches no table, so a zero status shows just that nobody can reach and start the
  // program.
  return ::geteuid() == 0 && fs::exists("/usr/sbin/runuser") &&
         testing_support::RunProgram("/usr/sbin/runuser", {"-u", "nobody", "--", ZENTROVA_REPAIR_EXE, "--version"})
                 .exit_code == 0;
}

TEST_F(RepairProgramTest, AFolderWithoutWritePermissionIsAnOperationalErrorAndChangesNothing) {
  if (!NobodyCanRunRepair()) GTEST_SKIP() << "needs root, runuser, and a build that nobody may run";
  // nobody may read the tables and the folder, and write to neither.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // The double dash ends runuser's own options; what follows is the command and its arguments, so
  // --in-place reaches the repair.
  const ProgramResult result = testing_support::RunProgram(
      "/usr/sbin/runuser", {"-u", "nobody", "--", ZENTROVA_REPAIR_EXE, "--in-place", cut()});
  // 4 as well: to nobody the table is read-only, which the checker holds
  // against it.
  EXPECT_EQ(8 | 4, result.exit_code) << result.standard_output << result.standard_error;
  EXPECT_NE(std::string::npos, result.standard_output.find("! left as it is read-only")) << result.standard_output;
  EXPECT_NE(std::string::npos, result.standard_output.find("! error: ")) << result.standard_output;
  // The first letter is left out so that the text matches whether or not it is capitalised.
  EXPECT_NE(std::string::npos, result.standard_output.find("ermission denied")) << result.standard_output;
  // The test itself still runs as root and can read everything back. The names also show that the
  // failed attempt left no partial file behind.
  ExpectUntouched("a folder nobody may not write to");
}

// A name that is not UTF-8 is mended and reported with its own bytes,
// escaped as the inspection escapes them, and the result inspected.
TEST_F(RepairProgramTest, ANameThatIsNotUtf8IsMendedAndReportedByItsOwnBytes) {
  // The byte FF occurs in no valid UTF-8 text. The hex escape ends at the dot, which is no hex
  // digit.
  const std::string table = (dir_ / "t\xFF.dbf").string();
  WriteFile(table, kCut);
  const ProgramResult result = Repair({"--in-place", table});
  EXPECT_EQ(1, result.exit_code) << result.standard_output;
  const std::string shown = inspect::ShownText(table);
  // Position 0 means that the report begins with the escaped name, not merely that it contains it.
  EXPECT_EQ(0u, result.standard_output.find(shown + "\n")) << result.standard_output;
  EXPECT_NE(std::string::npos, result.standard_output.find("  written: " + shown + ", the original kept as " + shown +
                                                           ".bak, the cut bytes in " + shown + ".cut\n"))
      << result.standard_output;
  EXPECT_NE(std::string::npos, result.standard_output.find("  after: zentrova: 1, no warnings\n"))
      << result.standard_output;
  EXPECT_EQ(BuildTable({{{"NAME", 'C', 10}}, {" Ann       "}}), ReadFile(table));
  // The backup holds the bytes from before the mend, so the cut table can be restored from it.
  EXPECT_EQ(kCut, ReadFile(table + ".bak"));
}

// A new output of a table the user may only read is the user's own, and
// writable: no read-only problem is left.
TEST_F(RepairProgramTest, AnOutputOfAReadOnlyTableIsNotCalledReadOnly) {
  if (!NobodyCanRunRepair()) GTEST_SKIP() << "needs root, runuser, and a build that nobody may run";
  const fs::path folder = dir_ / "out";
  fs::create_directory(folder);
  // The new folder belongs to root, so nobody could not create a file in it. 65534 is the
  // customary number of both the user nobody and its group; giving a folder away needs root, which
  // the check above has made certain.
  ASSERT_EQ(0, ::chown(folder.c_str(), 65534, 65534));
  const ProgramResult result = testing_support::RunProgram(
      "/usr/sbin/runuser", {"-u", "nobody", "--", ZENTROVA_REPAIR_EXE, "--output", (folder / "m.dbf").string(), cut()});
  // Only the mend's bit: the 4 that the in-place run as nobody gets for a read-only table must not
  // appear for a file that nobody has just created.
  EXPECT_EQ(1, result.exit_code) << result.standard_output << result.standard_error;
  EXPECT_EQ(std::string::npos, result.standard_output.find("read-only")) << result.standard_output;
  // nobody may give the file neither root's name nor its group.
  EXPECT_NE(std::string::npos, result.standard_output.find("! not kept: the owner (user 0), the group (group 0)\n"))
      << result.standard_output;
  EXPECT_NE(std::string::npos, result.standard_output.find("  after: zentrova: 1, no warnings\n"))
      << result.standard_output;
}

// Every write to /dev/full fails as if the disk were full, and the shell is there for the
// redirection. Standard error is not redirected, so the complaint can still be read. The mend's
// bit stays beside the 8: the table was examined, and only the report was lost.
TEST_F(RepairProgramTest, AReportThatCannotBeWrittenIsAnOperationalError) {
  const ProgramResult result =
      testing_support::RunProgram("/bin/sh", {"-c", std::string(ZENTROVA_REPAIR_EXE) + " " + cut() + " >/dev/full"});
  EXPECT_EQ(1 | 8, result.exit_code);
  EXPECT_NE(std::string::npos, result.standard_error.find("the report could not be written")) << result.standard_error;
}
#endif

#ifdef _WIN32
// A UTF-16 surrogate without its pair is a legal NTFS name that no UTF-8
// text can hold: a usage error that names the argument.
TEST_F(RepairProgramTest, AnArgumentWithAnUnpairedSurrogateIsAUsageError) {
  // The command line is built from wide characters because a lone surrogate has no UTF-8 form and
  // could not pass through the narrow strings that RunProgram takes. The program's path is quoted
  // in case it contains spaces.
  const fs::path program = ZENTROVA_REPAIR_EXE;
  const ProgramResult result =
      testing_support::RunCommandLine(program, L"\"" + program.wstring() + L"\" --in-place " + (dir_ / "t").wstring() +
                                                   L"\xD800.dbf " + fs::path(cut()).wstring());
  EXPECT_EQ(16, result.exit_code) << result.standard_error;
  EXPECT_NE(std::string::npos, result.standard_error.find("zentrova-repair: the argument")) << result.standard_error;
  // The message shows the surrogate as an escape, so the argument can be recognised in output that
  // could not hold the character itself.
  EXPECT_NE(std::string::npos, result.standard_error.find("t\\uD800.dbf")) << result.standard_error;
  // A valid table was named after the bad argument with --in-place, so this shows that the run
  // stopped before mending any of them.
  ExpectUntouched("an unpaired surrogate");
}
#endif

}  // namespace
