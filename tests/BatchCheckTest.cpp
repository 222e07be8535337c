// The unattended check from end to end: the real program, copied into a
// folder of its own so that its flag file lands there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../app/MdlGlobal.h"
#include "../platform/Platform.h"
#include "../table/Format.h"
#include "FaultInjection.h"
#include "RunProgram.h"
#include "TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::FaultyFileSystem;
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

TEST_F(BatchCheckTest, OpensTheTableAndStampsItsDate) {
  Bytes before = ReadFile(table());
  EXPECT_EQ("1", Check({"check", table().string()}));
  const Bytes after = ReadFile(table());
  const platform::Date today = platform::LocalDate();
  const auto date = dbf::DateBytes(today.Year, today.Month, today.Day);
  before.replace(1, 3, reinterpret_cast<const char*>(date.data()), 3);
  EXPECT_EQ(before, after);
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
      {"only the path", {t}, "0"},
      {"two spaces: the second word is empty", {"check  " + t}, "0"},
      {"a directory", {"check", (dir_ / "folder").string()}, "0"},
      {"a missing file", {"check", (dir_ / "missing.dbf").string()}, "0"},
      {"a 10-byte file", {"check", (dir_ / "ten.dbf").string()}, "0"},
      {"quotation marks are part of the word", {"check", "\"" + t + "\""}, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.flag, Check(c.args)) << c.name;
}

TEST_F(BatchCheckTest, FlagKeepsItsOtherBytes) {
  WriteFile(flag(), "xyz\n");
  RunProgram(program(), {"check", table().string()});
  EXPECT_EQ("1yz\n", ReadFile(flag()));
  RunProgram(program(), {"check", (dir_ / "missing.dbf").string()});
  EXPECT_EQ("0yz\n", ReadFile(flag()));
}

TEST_F(BatchCheckTest, UnwritableFlagIsReported) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the report is a message box, which waits for a click; "
                  "BatchCheckInProcessTest.UnwritableFlagShowsTheMessage covers it";
#endif
  std::filesystem::create_directory(flag());
  const auto result = RunProgram(program(), {"check", table().string()});
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ("Err<0>: Ошибка записи флага <0>\n", result.standard_error);
}

#ifdef ZENTROVA_WINDOW_MODULE
// Sets an environment variable for the programs the test starts, and puts
// back what was there before.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// With the window module beside the program and a display named, a batch
// check still loads nothing of the window toolkit: the dynamic loader's
// account of the libraries it loads names none of Qt's.
TEST_F(BatchCheckTest, LoadsNoWindowToolkit) {
  std::filesystem::copy_file(ZENTROVA_WINDOW_MODULE, dir_ / "zentrova_window.so");
  const ScopedEnv display("DISPLAY", ":0");
  const ScopedEnv loader_account("LD_DEBUG", "libs");
  const auto result = RunProgram(program(), {"check", table().string()});
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ("1", ReadFile(flag()));
  // The account is there: it names the C library the program does load.
  EXPECT_NE(std::string::npos, result.standard_error.find("libc.so"));
  EXPECT_EQ(std::string::npos, result.standard_error.find("libQt6"));
  EXPECT_EQ(std::string::npos, result.standard_error.find("zentrova_window"));
}

// A display that is named but cannot be reached: the message box cannot be
// shown, and the message goes to standard error instead.
TEST_F(BatchCheckTest, UnreachableDisplayReportsOnStandardError) {
  std::filesystem::copy_file(ZENTROVA_WINDOW_MODULE, dir_ / "zentrova_window.so");
  std::filesystem::create_directory(flag());
  const ScopedEnv display("DISPLAY", "unix:/nonexistent-display");
  const ScopedEnv platform_plugin("QT_QPA_PLATFORM", "xcb");
  const auto result = RunProgram(program(), {"check", table().string()});
  EXPECT_EQ(0, result.exit_code);
  EXPECT_NE(std::string::npos, result.standard_error.find("Err<0>: Ошибка записи флага <0>\n"))
      << result.standard_error;
}
#endif

TEST(BatchCheckInProcessTest, TableThatCannotBeOpenedGivesZero) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
  const auto flag = std::filesystem::path(platform::ProgramFolder()) / "flag";
  std::filesystem::remove(flag);
  EXPECT_EXIT(
      {
        // The check opens the table before the flag: the table is refused,
        // as one the platform will not open for writing.
        FaultyFileSystem files;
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
  FaultyFileSystem files;
  files.Inject({.call = FileCall::kOpen, .n = 1, .lasting = true});
  MessageRecorder recorder;
  MdlGlobal::WriteFlagOk();
  // "1" was tried, then "0", and only then the message.
  EXPECT_EQ(2, files.Count(FileCall::kOpen));
  ASSERT_EQ(1u, recorder.messages().size());
  EXPECT_EQ(L"Err<0>", recorder.messages()[0].title);
  EXPECT_EQ(L"Ошибка записи флага <0>", recorder.messages()[0].text);
}

}  // namespace
