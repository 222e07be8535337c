// Where the Windows program's message goes when not even its "0" can be
// written: into a message box on a window station a person can see, else
// to standard error (and the event log); the exit status says, either way,
// that the flag is not this check's answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/RunProgramWin32.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::RunCommandLineWith;
using testing_support::RunOptions;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

const std::string kFlagMessage = "Err<0>: Ошибка записи флага <0>\n";

// After the box or its line, whichever was shown: the line in English
// that names the file and the system's reason.
void ExpectFlagFailureLine(const std::string& standard_error, size_t at) {
  const std::string line = "zentrova: not even 0 could be written into the flag: cannot open ";
  EXPECT_EQ(at, standard_error.find(line)) << standard_error;
  EXPECT_NE(std::string::npos, standard_error.find("flag: ", at + line.size())) << standard_error;
  EXPECT_EQ('\n', standard_error.back()) << standard_error;
}

class Win32MessageTest : public ::testing::Test {
 protected:
  Win32MessageTest() {
    std::filesystem::copy_file(ZENTROVA_EXE, program());
    WriteFile(dir_ / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
    // A flag that cannot be written: a folder stands where it would be.
    std::filesystem::create_directory(dir_ / "flag");
  }

  std::filesystem::path program() const { return dir_.path() / std::filesystem::path(ZENTROVA_EXE).filename(); }
  std::wstring CommandLine() const { return L"\"" + Wide(program()) + L"\" check " + Wide(dir_ / "t.dbf"); }

  TempDir dir_;
};

// What FindMessageBox looks for, and what it found.
struct BoxSearch {
  DWORD process_id;
  std::wstring title;
  HWND found;
};

BOOL CALLBACK FindMessageBox(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<BoxSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  wchar_t text[64] = {};
  ::GetClassNameW(window, name, 64);
  ::GetWindowTextW(window, text, 64);
  if (owner != search.process_id || std::wstring(name) != L"#32770" || text != search.title) return TRUE;
  search.found = window;
  return FALSE;
}

// The process's message box, or none: a dialog window of that process with
// the title asked for.
HWND MessageBoxOf(DWORD process_id, const std::wstring& title) {
  BoxSearch search{process_id, title, nullptr};
  ::EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(Win32MessageTest, VisibleWindowStationShowsTheBox) {
  // The test's own window station is the interactive one.
  bool shown = false;
  RunOptions options;
  options.while_running = [&](DWORD process_id) {
    const HWND box = MessageBoxOf(process_id, L"Err<0>");
    if (box == nullptr) return;
    shown = true;
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  options.timeout_ms = 30000;
  const auto result = RunCommandLineWith(program(), CommandLine(), options);
  EXPECT_TRUE(shown);
  EXPECT_EQ(1, result.exit_code);
  ExpectFlagFailureLine(result.standard_error, 0);
}

TEST_F(Win32MessageTest, InvisibleWindowStationWritesTheMessage) {
  // A window station of its own is never visible, as a service's is not.
  const HWINSTA own = ::GetProcessWindowStation();
  const HWINSTA hidden = ::CreateWindowStationW(L"ZentrovaHidden", 0, WINSTA_ALL_ACCESS, nullptr);
  ASSERT_NE(nullptr, hidden);
  ASSERT_NE(0, ::SetProcessWindowStation(hidden));
  const HDESK desktop = ::CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ::SetProcessWindowStation(own);
  ASSERT_NE(nullptr, desktop);

  RunOptions options;
  options.desktop = L"ZentrovaHidden\\Default";
  options.timeout_ms = 30000;
  const auto result = RunCommandLineWith(program(), CommandLine(), options);
  EXPECT_EQ(1, result.exit_code) << "-1: the program waited until it was ended";
  EXPECT_EQ(0u, result.standard_error.rfind(kFlagMessage, 0)) << result.standard_error;
  ExpectFlagFailureLine(result.standard_error, kFlagMessage.size());
  ::CloseDesktop(desktop);
  ::CloseWindowStation(hidden);
}

}  // namespace
