// How the Windows program finds the text after its own name in the command
// line the system hands it: the name is the first token, quoted or not.

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/RunProgramWin32.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::ReadFile;
using testing_support::RunCommandLine;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

TEST(Win32CommandLineTest, ProgramNameIsTheFirstToken) {
  TempDir dir;
  const std::filesystem::path program = dir.path() / std::filesystem::path(ZENTROVA_EXE).filename();
  // The check writes its flag beside the running program, so a private copy keeps each answer
  // inside the temporary folder.
  std::filesystem::copy_file(ZENTROVA_EXE, program);
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
  // Neither path may hold a space: the unquoted name would end there, and the table's path would
  // split into two words.
  const std::wstring name = Wide(program);
  const std::wstring table = Wide(dir / "t.dbf");
  struct Case {
    const char* name;
    std::wstring command_line;
    const char* flag;
  };
  // In the last case the name token runs to the second quotation mark, x included, which leaves
  // the table's path as the only word: with no second word the answer is "0".
  const Case cases[] = {
      {"quoted name", L"\"" + name + L"\" check " + table, "1"},
      {"unquoted name", name + L" check " + table, "1"},
      {"words right after the closing quotation mark", L"\"" + name + L"\"check " + table, "1"},
      {"tabs and spaces after the name", name + L" \t check " + table, "1"},
      {"a quoted name that holds a space ends at its quotation mark", L"\"" + name + L" x\" " + table, "0"},
  };
  for (const Case& c : cases) {
    // Without this, a run that wrote no flag would pass on the previous case's answer.
    std::filesystem::remove(dir / "flag");
    // The status is 0 for either answer, so only the flag tells them apart.
    EXPECT_EQ(0, RunCommandLine(program, c.command_line).exit_code) << c.name;
    EXPECT_EQ(c.flag, std::filesystem::exists(dir / "flag") ? ReadFile(dir / "flag") : "(no flag)") << c.name;
  }
}

}  // namespace
