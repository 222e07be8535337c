// The unattended check from end to end: the real program, copied into a
// folder of its own so that its flag file lands there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MdlGlobal.h"
#include "platform/Env.h"
#include "platform/Process.h"
#include "table/Format.h"
#include "testing/FaultInjection.h"
#include "testing/RunProgram.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::FaultyEnv;
using testing_support::FileCall;
using testing_support::MessageRecorder;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

class BatchCheckTest : public ::testing::Test {
 protected:
  BatchCheckTest() {
    std::filesystem::copy_file(ZENTROVA_EXE, program());
    WriteFile(table(), BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                 42"}}));
  }

  std::filesystem::path program() const { return dir_.path() / std::filesystem::path(ZENTROVA_EXE).filename(); }
  std::filesystem::path table() const { return dir_ / "t.dbf"; }
  std::filesystem::path flag() const { return dir_ / "flag"; }

  // Runs the program and returns the flag file's content.
  Bytes Check(const std::vector<std::string>& args) {
    std::filesystem::remove(flag());
    const auto result = RunProgram(program(), args);
    EXPECT_EQ(0, result.exit_code);
    EXPECT_EQ("", result.standard_error);
    return std::filesystem::exists(flag()) ? ReadFile(flag()) : "(no flag)";
  }

  TempDir dir_;
};

// The table's bytes with the date of day stamped in.
Bytes Stamped(Bytes bytes, const platform::Date& day) {
  const auto date = dbf::DateBytes(day.Year, day.Month, day.Day);
  bytes.replace(1, 3, reinterpret_cast<const char*>(date.data()), 3);
  return bytes;
}

TEST_F(BatchCheckTest, OpensTheTableAndStampsItsDate) {
  const Bytes before = ReadFile(table());
  // The program reads the clock itself: the run may cross midnight.
  const platform::Date day_before = platform::NativeEnv().LocalDate();
  EXPECT_EQ("1", Check({"check", table().string()}));
  const platform::Date day_after = platform::NativeEnv().LocalDate();
  const Bytes after = ReadFile(table());
  EXPECT_TRUE(after == Stamped(before, day_before) || after == Stamped(before, day_after))
      << ::testing::PrintToString(after);
}

TEST_F(BatchCheckTest, CommandLines) {
  std::filesystem::create_directory(dir_ / "folder");
  WriteFile(dir_ / "ten.dbf", Bytes(10, 'x'));
  WriteFile(dir_ / "zero.dbf", BuildTable({{{"WIDE", 'C', 10}, {"NONE", 'N', 0}}, {}}));
  const std::string t = table().string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* flag;
  };
  const Case cases[] = {
      {"any first word", {"whatever", t}, "1"},
      {"one argument holding both words", {"check " + t}, "1"},
      {"spaces around the command line", {"  check " + t + "  "}, "1"},
      {"words after the path are not examined", {"check", t, "more", "words"}, "1"},
      {"a column of width 0", {"check", (dir_ / "zero.dbf").string()}, "1"},
      {"two spaces: the second word is empty", {"check  " + t}, "0"},
      {"a directory", {"check", (dir_ / "folder").string()}, "0"},
      {"a missing file", {"check", (dir_ / "missing.dbf").string()}, "0"},
      {"a 10-byte file", {"check", (dir_ / "ten.dbf").string()}, "0"},
      {"quotation marks are part of the word", {"check", "\"" + t + "\""}, "0"},
      {"--help with a word after it", {"--help", "extra"}, "0"},
      {"--version before a table", {"--version", t}, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.flag, Check(c.args)) << c.name;
}

// A command line of one word names no table: the flag gets "0", the
// status stays 0, and one line on standard error says how the word was
// taken. Two words, whatever they are, say nothing there.
TEST_F(BatchCheckTest, OneWordNamesNoTable) {
  const std::string t = table().string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {
      {"only the path", {t}, t},
      {"-h", {"-h"}, "-h"},
      {"help", {"help"}, "help"},
      {"--help and a space", {"--help "}, "--help"},
      {"a control character is shown escaped", {"a\tb\x1b"}, "a\\x09b\\x1B"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(flag());
    const auto result = RunProgram(program(), c.args);
    EXPECT_EQ(0, result.exit_code) << c.name;
    EXPECT_EQ("0", ReadFile(flag())) << c.name;
    EXPECT_EQ("zentrova: no table named: \"" + c.shown +
                  "\" is taken as the first word, and the table is the second (usage: zentrova WORD TABLE); 0 "
                  "written into the flag\n",
              result.standard_error)
        << c.name;
  }
}

TEST_F(BatchCheckTest, FlagKeepsItsOtherBytes) {
  WriteFile(flag(), "xyz\n");
  RunProgram(program(), {"check", table().string()});
  EXPECT_EQ("1yz\n", ReadFile(flag()));
  RunProgram(program(), {"check", (dir_ / "missing.dbf").string()});
  EXPECT_EQ("0yz\n", ReadFile(flag()));
}

// Without a display the message goes to standard error, followed by a
// line that names the file and the system's reason, and the status says
// that the flag is not this check's answer.
TEST_F(BatchCheckTest, UnwritableFlagIsReported) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the report is a message box where the window station is visible; "
                  "Win32MessageTest covers both kinds of station";
#endif
  std::filesystem::create_directory(flag());
  for (const std::string& table_path : {table().string(), (dir_ / "missing.dbf").string()}) {
    const auto result = RunProgram(program(), {"check", table_path});
    EXPECT_EQ(1, result.exit_code) << table_path;
    EXPECT_EQ("Err<0>: Ошибка записи флага <0>\nzentrova: not even 0 could be written into the flag: cannot open " +
                  flag().string() + ": Is a directory\n",
              result.standard_error)
        << table_path;
  }
}

// On Linux the words are the program's arguments: a path with a space is
// one of them, not two.
TEST_F(BatchCheckTest, ArgumentsAreWordsWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the command line is one text, split at every space";
#endif
  const auto spaced = dir_ / "notes 2024.dbf";
  const auto decoy = dir_ / "notes";
  WriteFile(spaced, ReadFile(table()));
  const Bytes minutes = "Minutes of the meeting\n";
  WriteFile(decoy, minutes);
  const Bytes before = ReadFile(spaced);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* flag;
  };
  const Case cases[] = {
      {"the second argument whole, spaces and all", {"check", spaced.string()}, "1"},
      {"an empty second argument", {"check", ""}, "0"},
      {"an empty second argument and the path after it", {"check", "", spaced.string()}, "0"},
      {"one argument split at single spaces", {"check " + decoy.string() + " 2024.dbf"}, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.flag, Check(c.args)) << c.name;
  EXPECT_EQ(minutes, ReadFile(decoy));
  EXPECT_EQ(before.substr(4), ReadFile(spaced).substr(4));
}

// On Linux a command line that is exactly --help or --version is answered
// on standard output and checks nothing: the flag keeps its bytes.
TEST_F(BatchCheckTest, HelpAndVersionTouchNoFlag) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the command line is one text, checked whatever it holds";
#endif
  const Bytes planted = "xyz\n";
  WriteFile(flag(), planted);
  const auto help = RunProgram(program(), {"--help"});
  EXPECT_EQ(0, help.exit_code);
  EXPECT_EQ("", help.standard_error);
  EXPECT_EQ(0u, help.standard_output.rfind("Usage: zentrova WORD TABLE", 0)) << help.standard_output;
  for (const char* part : {"flag", "Exit status:", "zentrova-window", "--version"}) {
    EXPECT_NE(std::string::npos, help.standard_output.find(part)) << part;
  }
  const auto version = RunProgram(program(), {"--version"});
  EXPECT_EQ(0, version.exit_code);
  EXPECT_EQ("", version.standard_error);
  EXPECT_EQ("zentrova " ZENTROVA_VERSION "\n", version.standard_output);
  EXPECT_EQ(planted, ReadFile(flag()));
}

// On Windows the command line stays whole: --help alone is a check with no
// second word.
TEST_F(BatchCheckTest, HelpOnWindowsIsACheck) {
#ifndef _WIN32
  GTEST_SKIP() << "on Linux --help alone prints the usage";
#endif
  for (const char* word : {"--help", "--version"}) {
    const auto result = RunProgram(program(), {word});
    EXPECT_EQ(0, result.exit_code) << word;
    EXPECT_EQ("0", ReadFile(flag())) << word;
    EXPECT_NE(std::string::npos, result.standard_error.find("no table named")) << result.standard_error;
  }
}

TEST(BatchCheckInProcessTest, TableThatCannotBeOpenedGivesZero) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
  const auto flag = std::filesystem::path(platform::ProgramFolder()) / "flag";
  std::filesystem::remove(flag);
  EXPECT_EXIT(
      {
        // The check opens the table before the flag: the table is refused,
        // as one the platform will not open for writing.
        FaultyEnv files;
        files.Inject({FileCall::kOpen, 1});
        MdlGlobal::CommandLineText = L"check " + testing_support::Wide(dir / "t.dbf");
        MdlGlobal::RunBatchCheck();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ("0", ReadFile(flag));
  std::filesystem::remove(flag);
}

TEST(BatchCheckInProcessTest, UnwritableFlagShowsTheMessage) {
  // The flag is the only file opened: every open fails.
  FaultyEnv files;
  files.Inject({.call = FileCall::kOpen, .n = 1, .lasting = true});
  MessageRecorder recorder;
  EXPECT_FALSE(MdlGlobal::WriteFlagOk());
  // "1" was tried, then "0", and only then the message.
  EXPECT_EQ(2, files.Count(FileCall::kOpen));
  ASSERT_EQ(1u, recorder.messages().size());
  EXPECT_EQ(L"Err<0>", recorder.messages()[0].title);
  EXPECT_EQ(L"Ошибка записи флага <0>", recorder.messages()[0].text);
}

}  // namespace
