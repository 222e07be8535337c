// What only Windows has for zentrova-inspect: the read-only, hidden and
// system attributes, and sharing with other programs that hold the table
// open. The table keeps its bytes and its time either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "diagnosis/Inspect.h"
#include "diagnosis/Names.h"
#include "inspect/Walk.h"
#include "platform/win32/Win32.h"
#include "testing/InspectFixtures.h"
#include "testing/RunProgramWin32.h"
#include "testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::ScopedHandle;
using testing_support::TempDir;

// Runs the inspection on tables that Windows itself makes awkward: files with attributes set, held
// by a second handle, lying under long paths or named beyond ASCII, and on device names. The
// attribute and sharing tests call inspect::InspectTable in this process and the folder test calls
// inspect::FindTables; the others start the built programs and read their output, exit code or
// flag. Tables come mostly from the first entry of InspectCases(), taken here as one that opens.
// Order matters within a test: the table is written before attributes or a second handle restrict
// it, and restrictions are lifted before it is read back or removed.
testing_support::Bytes Sound() { return testing_support::InspectCases().front().bytes; }

TEST(InspectWin32Test, Attributes) {
  struct Case {
    const char* name;
    DWORD attributes;
    inspect::Refusal refusal;
    bool header;
  };
  const Case cases[] = {
      {"normal", FILE_ATTRIBUTE_NORMAL, inspect::Refusal::kNone, true},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, inspect::Refusal::kNotNormalFile, false},
      {"system", FILE_ATTRIBUTE_SYSTEM, inspect::Refusal::kNotNormalFile, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path path = dir / "t.dbf";
    testing_support::WriteFile(path, Sound());
    // Taken after the write and before the inspection. Setting attributes leaves the last write
    // time alone, so a difference at the end can only come from the inspection.
    const fs::file_time_type before = fs::last_write_time(path);
    ASSERT_NE(0, ::SetFileAttributesW(path.c_str(), c.attributes)) << c.name;
    const inspect::TableReport report = inspect::InspectTable(path);
    EXPECT_EQ(inspect::RefusalName(c.refusal), inspect::RefusalName(report.Refused)) << c.name;
    // A refusal for the attributes comes before the header is read, so hidden and system files
    // expect false here.
    EXPECT_EQ(c.header, report.HeaderRead) << c.name;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Sound(), testing_support::ReadFile(path)) << c.name;
    EXPECT_EQ(before, fs::last_write_time(path)) << c.name;
  }
}

TEST(InspectWin32Test, SharesTheTableWithOtherPrograms) {
  struct Case {
    const char* name;
    DWORD access;
    DWORD share;
    inspect::Refusal refusal;
  };
  // Windows refuses a new open whose access the earlier handle does not share. With
  // FILE_SHARE_READ alone, an open for reading and writing fails but one for reading succeeds,
  // hence kReadOnly with the header still read. With 0, even reading fails, hence kUnreadable.
  const Case cases[] = {
      {"open for writing as the checker opens it", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
       inspect::Refusal::kNone},
      {"open for reading by a program that lets others read only: the checker's open fails", GENERIC_READ,
       FILE_SHARE_READ, inspect::Refusal::kReadOnly},
      {"locked by a program that shares nothing", GENERIC_READ, 0, inspect::Refusal::kUnreadable},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path path = dir / "t.dbf";
    testing_support::WriteFile(path, Sound());
    {
      // The inner block closes this handle before the bytes are compared; in the last case
      // ReadFile could not open the table while it is held.
      ScopedHandle other(
          ::CreateFileW(path.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(other.valid()) << c.name;
      const inspect::TableReport report = inspect::InspectTable(path);
      EXPECT_EQ(inspect::RefusalName(c.refusal), inspect::RefusalName(report.Refused)) << c.name;
      EXPECT_EQ(c.refusal != inspect::Refusal::kUnreadable, report.HeaderRead) << c.name;
    }
    EXPECT_EQ(Sound(), testing_support::ReadFile(path)) << c.name;
  }
}

// A table of the cases Windows has, each given to the real checker and
// to the inspection: the inspection opens what the checker writes "1"
// for, and nothing else.
TEST(InspectWin32Test, TheInspectionAgreesWithTheChecker) {
  TempDir dir;
  // The checker runs from a copy because it writes its flag beside itself, and the test looks for
  // that flag in dir.
  const fs::path checker = dir / "zentrova.exe";
  fs::copy_file(ZENTROVA_EXE, checker);
  const auto cases = testing_support::InspectCases();
  // The name must be one that InspectCases() holds, since the iterator is dereferenced without a
  // comparison with end().
  const auto bytes_of = [&](const std::string& name) {
    return std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return c.name == name; })->bytes;
  };
  struct Case {
    const char* name;
    testing_support::Bytes bytes;  // none for a directory
    DWORD attributes;
    DWORD share;          // how another program holds it open; ~0 when none does
    const char* refusal;  // nullptr: "read-only" when the checker writes "0"
  };
  // 0 cannot mean "not held", because it is a real share mode, that of a program that shares
  // nothing.
  const DWORD kNone = ~DWORD{0};
  // The size and column cases stand on both sides of a limit: 31 bytes are short and 32 open, 255
  // columns open and 256 are too many.
  const Case table[] = {
      {"sound", Sound(), FILE_ATTRIBUTE_NORMAL, kNone, ""},
      // Wine lets root open such a file for writing, Windows lets no one.
      {"read-only", Sound(), FILE_ATTRIBUTE_READONLY, kNone, nullptr},
      {"hidden", Sound(), FILE_ATTRIBUTE_HIDDEN, kNone, "not-normal-file"},
      {"system", Sound(), FILE_ATTRIBUTE_SYSTEM, kNone, "not-normal-file"},
      {"a directory", "", FILE_ATTRIBUTE_DIRECTORY, kNone, "directory"},
      {"31 bytes", bytes_of("31 bytes"), FILE_ATTRIBUTE_NORMAL, kNone, "short"},
      {"32 bytes", Sound().substr(0, 32), FILE_ATTRIBUTE_NORMAL, kNone, ""},
      {"255 columns", bytes_of("255 columns"), FILE_ATTRIBUTE_NORMAL, kNone, ""},
      {"256 columns", bytes_of("256 columns"), FILE_ATTRIBUTE_NORMAL, kNone, "too-many-columns"},
      {"held by a program that shares reading only", Sound(), FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ, "read-only"},
      {"held by a program that shares reading and writing", Sound(), FILE_ATTRIBUTE_NORMAL,
       FILE_SHARE_READ | FILE_SHARE_WRITE, ""},
      {"held by a program that shares nothing", Sound(), FILE_ATTRIBUTE_NORMAL, 0, "unreadable"},
  };
  for (const Case& c : table) {
    const fs::path path = dir / "t.dbf";
    // SetFileAttributesW cannot turn a file into a directory, so this attribute only selects the
    // branch, and the case's bytes go unused.
    if (c.attributes == FILE_ATTRIBUTE_DIRECTORY) {
      fs::create_directory(path);
    } else {
      testing_support::WriteFile(path, c.bytes);
      ASSERT_NE(0, ::SetFileAttributesW(path.c_str(), c.attributes)) << c.name;
    }
    {
      // Declared outside the if so that the handle, where there is one, lives through both runs:
      // the inspection and the checker must meet the table in the same state.
      std::optional<ScopedHandle> other;
      if (c.share != kNone) {
        other.emplace(
            ::CreateFileW(path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(other->valid()) << c.name;
      }
      // The inspection goes first because the checker stamps the date into a table that it opens.
      const auto inspected =
          testing_support::RunCommandLine(ZENTROVA_INSPECT_EXE, L"zentrova-inspect --json \"" + path.native() + L"\"");
      const nlohmann::json report = nlohmann::json::parse(inspected.standard_output);
      // A flag left by the previous case would pass for this one's answer. If the checker writes
      // none, flag becomes "" below and counts as not opened.
      fs::remove(dir / "flag");
      // No quotation marks here, unlike the inspection's command line: the checker takes them as
      // part of the word.
      testing_support::RunCommandLine(checker, L"zentrova check " + path.native());
      const std::string flag = fs::exists(dir / "flag") ? testing_support::ReadFile(dir / "flag") : "";
      EXPECT_EQ(flag == "1", report["opens"].get<bool>()) << c.name << ": the checker wrote " << flag;
      // Only the read-only case has a null refusal. It follows the checker: "1" expects no
      // refusal, anything else expects "read-only".
      const std::string refusal = c.refusal != nullptr ? c.refusal : flag == "1" ? "" : "read-only";
      EXPECT_EQ(refusal, report["refusal"].is_null() ? "" : report["refusal"].get<std::string>()) << c.name;
    }
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Each case reuses the same path, once as a directory, so it is cleared here. The error_code
    // overload keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove(path, ignored);
  }
}

// Names beyond the ANSI code page and the system's words about them reach
// both reports as UTF-8.
TEST(InspectWin32Test, NamesAndMessagesAreUtf8) {
  struct Case {
    const wchar_t* name;
    const char* utf8;
  };
  // The expected bytes are spelled out so that no conversion under test produces them. U+0418
  // takes two bytes, D0 98, and U+8868 takes three, E8 A1 A8.
  const Case cases[] = {
      {L"\u0418\u041c\u042f.dbf", "\xD0\x98\xD0\x9C\xD0\xAF.dbf"},
      {L"\u8868.dbf", "\xE8\xA1\xA8.dbf"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path path = dir.path() / c.name;
    testing_support::WriteFile(path, Sound());
    // Held by a program that shares nothing: the inspection cannot open it.
    ScopedHandle other(
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other.valid());
    const std::wstring command = L"zentrova-inspect --json \"" + path.native() + L"\"";
    const auto json_run = testing_support::RunCommandLine(ZENTROVA_INSPECT_EXE, command);
    EXPECT_EQ(2, json_run.exit_code);
    // parse() refuses text that is not UTF-8.
    const nlohmann::json report = nlohmann::json::parse(json_run.standard_output);
    const std::string reported = report["path"];
    // Only the last component is compared; the backslash before it shows that the name is whole.
    EXPECT_TRUE(reported.ends_with(std::string("\\") + c.utf8)) << reported;
    EXPECT_EQ("unreadable", report["refusal"]);
    const std::string detail = report["detail"];
    EXPECT_FALSE(detail.empty());
    // System message texts often end in a line break, which must not reach the report.
    EXPECT_EQ(std::string::npos, detail.find('\n'));

    const auto text_run =
        testing_support::RunCommandLine(ZENTROVA_INSPECT_EXE, L"zentrova-inspect \"" + path.native() + L"\"");
    EXPECT_EQ(2, text_run.exit_code);
    // dump() throws on a string that is not valid UTF-8, so it serves as the validator for plain
    // text.
    EXPECT_NO_THROW(static_cast<void>(nlohmann::json(text_run.standard_output).dump())) << "the text is UTF-8";
    EXPECT_NE(std::string::npos, text_run.standard_output.find(c.utf8));
    EXPECT_NE(std::string::npos, text_run.standard_output.find(detail));
  }
}

// A device passes the look-up by name and its reads wait for data (a
// serial port's for good): the checker and the inspection judge the open
// handle before any read, and answer "0" at once.
TEST(InspectWin32Test, DevicesGiveZeroAtOnce) {
  TempDir dir;
  const fs::path checker = dir / "zentrova.exe";
  fs::copy_file(ZENTROVA_EXE, checker);
  testing_support::RunOptions options;
  // A program that waits on a device would hang the test; the limit ends the wait, and -1 below is
  // read as that outcome.
  options.timeout_ms = 20000;
  // Names with an extension are included because Windows can resolve AUX.dbf to the device as
  // well; the last three use the explicit device prefix.
  for (const std::wstring name : {L"COM1", L"AUX", L"CON", L"NUL", L"PRN", L"AUX.dbf", L"COM1.dbf", L"\\\\.\\NUL",
                                  L"\\\\.\\COM1", L"\\\\.\\CON"}) {
    const std::string shown = fs::path(name).string();
    fs::remove(dir / "flag");
    const auto checked = testing_support::RunCommandLineWith(checker, L"zentrova check " + name, options);
    EXPECT_NE(-1, checked.exit_code) << shown << ": the checker still waits";
    EXPECT_EQ("0", fs::exists(dir / "flag") ? testing_support::ReadFile(dir / "flag") : "") << shown;
    const auto inspected =
        testing_support::RunCommandLineWith(ZENTROVA_INSPECT_EXE, L"zentrova-inspect --json " + name, options);
    EXPECT_EQ(2, inspected.exit_code) << shown << ": " << inspected.standard_error;
    const nlohmann::json report = nlohmann::json::parse(inspected.standard_output);
    EXPECT_FALSE(report["opens"].get<bool>()) << shown;
  }
}

// Folders whose paths pass 260 characters are searched as any other, from
// above them and named themselves, and the tables in them inspected.
TEST(InspectWin32Test, FoldersWithLongPathsAreSearched) {
  TempDir dir;
  const fs::path root = dir / "root";
  fs::create_directory(root);
  testing_support::WriteFile(root / "a.dbf", Sound());
  testing_support::WriteFile(root / "z.dbf", Sound());
  std::wstring folder = L"\\\\?\\" + (root / "long").native();
  ASSERT_NE(0, ::CreateDirectoryW(folder.c_str(), nullptr));
  // Each turn adds 61 characters: from 60 the length goes 121, 182, 243, 304 and stops. Less the 4
  // of the prefix, the path still passes 260.
  while (folder.size() < 300) {
    folder += L"\\" + std::wstring(60, L'f');
    ASSERT_NE(0, ::CreateDirectoryW(folder.c_str(), nullptr));
  }
  // The search is given paths without the prefix and must report them so; substr(4) removes it.
  const std::wstring deep = folder.substr(4) + L"\\t.dbf";
  const testing_support::Bytes sound = Sound();
  const HANDLE file = ::CreateFileW((folder + L"\\t.dbf").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  ASSERT_NE(0, ::WriteFile(file, sound.data(), static_cast<DWORD>(sound.size()), &written, nullptr));
  ::CloseHandle(file);
  for (const fs::path& top : {root, fs::path(folder.substr(4))}) {
    std::vector<fs::path> tables;
    for (const inspect::Found& f : inspect::FindTables({top})) {
      EXPECT_FALSE(f.Error) << f.Path << ": " << f.Error.message();
      tables.push_back(f.Path);
    }
    // The order counts too: the folder "long" is searched between a.dbf and z.dbf.
    const std::vector<fs::path> expected =
        top == root ? std::vector<fs::path>{root / "a.dbf", deep, root / "z.dbf"} : std::vector<fs::path>{deep};
    EXPECT_EQ(expected, tables) << top;
  }
  ::DeleteFileW((folder + L"\\t.dbf").c_str());
  ::RemoveDirectoryW(folder.c_str());
  // RemoveDirectoryW takes only empty folders, so the tree goes from the deepest up. The last turn
  // cuts the path to "long" itself and removes it; root stays for TempDir.
  while (folder.size() > 4 + (root / "long").native().size()) {
    folder.resize(folder.rfind(L'\\'));
    ::RemoveDirectoryW(folder.c_str());
  }
}

// A UTF-16 surrogate without its pair is a legal NTFS name that no UTF-8
// text can hold: a usage error that names the argument.
TEST(InspectWin32Test, AnArgumentWithAnUnpairedSurrogateIsAUsageError) {
  TempDir dir;
  const fs::path program = ZENTROVA_INSPECT_EXE;
  const testing_support::ProgramResult result = testing_support::RunCommandLine(
      program, L"\"" + program.wstring() + L"\" " + (dir / "t").wstring() + L"\xD800.dbf");
  EXPECT_EQ(64, result.exit_code) << result.standard_error;
  EXPECT_NE(std::string::npos, result.standard_error.find("zentrova-inspect: the argument")) << result.standard_error;
  EXPECT_NE(std::string::npos, result.standard_error.find("t\\uD800.dbf")) << result.standard_error;
  EXPECT_EQ("", result.standard_output);
}

}  // namespace
