// Faults the operating system really makes, each in a child process so that
// limits, users and mounts stay there: a file-size limit, a read-only file
// (by its permission bits and on a read-only file system), a full file
// system, and a file removed or truncated by someone else while open.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "platform/Env.h"
#include "table/Format.h"
#include "testing/ChildProcess.h"
#include "testing/RunProgram.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

extern char** environ;

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::FixedDateBytes;
using testing_support::FixedDateEnv;
using testing_support::MessageRecorder;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

using testing_support::InChild;
constexpr const char* kSkip = testing_support::kSkipPrefix;

// Records an unmet expectation.
void Expect(std::string& failures, bool condition, const std::string& what) {
  if (!condition) failures += what + "; ";
}

// The error code of the std::system_error op throws, or a description of
// what it did instead.
std::string ErrorOf(const std::function<void()>& op) {
  try {
    op();
  } catch (const std::system_error& e) {
    return e.code().message();
  } catch (const std::exception& e) {
    return std::string("not a system_error: ") + e.what();
  }
  return "no error";
}

// Runs body in a child; expects "" from it, or skips the test.
void ExpectInChild(const std::function<std::string()>& body) {
  const std::string result = InChild(body);
  if (result.rfind(kSkip, 0) == 0) GTEST_SKIP() << result.substr(std::char_traits<char>::length(kSkip));
  EXPECT_EQ("", result);
}

// The bytes with the date of day stamped in.
Bytes Stamped(Bytes bytes, const platform::Date& day) {
  const auto date = dbf::DateBytes(day.Year, day.Month, day.Day);
  bytes.replace(1, 3, reinterpret_cast<const char*>(date.data()), 3);
  return bytes;
}

// The bytes with the date a close stamps under FixedDateEnv.
Bytes Today(Bytes bytes) {
  bytes.replace(1, 3, FixedDateBytes());
  return bytes;
}

class RealFaultsTest : public ::testing::Test {
 protected:
  RealFaultsTest() {
    original_ = BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}},
                            {" Ann                  42", " Bob                  17", "*Cid                   5"}});
    WriteFile(table(), original_);
    std::filesystem::copy_file(ZENTROVA_EXE, dir_ / "zentrova");
  }

  std::filesystem::path table() const { return dir_ / "t.dbf"; }

  // Runs the copied program's batch check on path; returns the flag and
  // what went to standard error.
  std::string BatchCheck(const std::filesystem::path& program, const std::filesystem::path& path) {
    std::filesystem::remove(program.parent_path() / "flag");
    const auto result = RunProgram(program, {"check", path.string()});
    const auto flag = program.parent_path() / "flag";
    return (std::filesystem::exists(flag) ? ReadFile(flag) : "(no flag)") + result.standard_error;
  }

  TempDir dir_;
  Bytes original_;
  FixedDateEnv today_;
};

TEST_F(RealFaultsTest, FileSizeLimit) {
  ExpectInChild([&] {
    std::string failures;
    // Writes that would pass 2 bytes fail with EFBIG instead of a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2, 2};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string(kSkip) + "setrlimit(RLIMIT_FSIZE) refused";

    KVDBF t;
    Expect(failures, t.OpenDBF(Wide(table())), "the table opens: reading is not limited");
    Expect(failures, ErrorOf([&] { t.CloseDBF(); }) == std::error_code(EFBIG, std::generic_category()).message(),
           "the header write fails with EFBIG");
    Expect(failures, t.IsDbfOpen(), "the table stays open after the failed close");
    // The date's first byte was written; the rest of the file is as it was.
    Bytes expected = original_;
    expected[1] = FixedDateBytes()[0];
    Expect(failures, ReadFile(table()) == expected, "only the date's first byte changed");

    // The batch check writes its one-byte flag, which the limit allows.
    Expect(failures, BatchCheck(dir_ / "zentrova", table()) == "0", "the batch check gives 0");
    return failures;
  });
}

// The program itself under a file-size limit, started as `prlimit --fsize`
// would start it: the limit set in the child before exec, SIGXFSZ left at
// its default. The date's write at bytes 1..3 stops at the limit and
// fails. The one-byte flag at offset 0 fits a limit of 2 bytes; under a
// limit of 0 it does not, and neither does the flag-failure message, whose
// standard error is a file here.
TEST_F(RealFaultsTest, ProgramUnderAFileSizeLimitGivesAVerdict) {
  struct Case {
    rlim_t limit;
    std::string flag;
    int exit_code;  // 1: no flag could be written
  };
  const Case cases[] = {{2, "0", 0}, {0, "", 1}};
  for (const Case& c : cases) {
    WriteFile(table(), original_);
    // The program reads the clock itself: the run may cross midnight.
    const platform::Date day_before = platform::NativeEnv().LocalDate();
    ExpectInChild([&] {
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{c.limit, c.limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string(kSkip) + "setrlimit(RLIMIT_FSIZE) refused";
      std::filesystem::remove(dir_ / "flag");
      const auto result = RunProgram(dir_ / "zentrova", {"check", table().string()});
      const std::string flag = std::filesystem::exists(dir_ / "flag") ? ReadFile(dir_ / "flag") : "(no flag)";
      std::string failures;
      const std::string at = "limit " + std::to_string(c.limit) + ": ";
      Expect(failures, result.exit_code == c.exit_code, at + "exit status " + std::to_string(result.exit_code));
      Expect(failures, flag == c.flag, at + "flag " + flag);
      return failures;
    });
    const platform::Date day_after = platform::NativeEnv().LocalDate();
    // Only the bytes below the limit, the date's first among them, could
    // be written.
    const Bytes after = ReadFile(table());
    if (c.limit == 0) {
      EXPECT_EQ(original_, after);
    } else {
      EXPECT_TRUE(after == Stamped(original_, day_before).substr(0, 2) + original_.substr(2) ||
                  after == Stamped(original_, day_after).substr(0, 2) + original_.substr(2))
          << ::testing::PrintToString(after);
    }
  }
}

TEST_F(RealFaultsTest, FileSizeLimitStopsAnAppend) {
  ExpectInChild([&] {
    std::string failures;
    std::signal(SIGXFSZ, SIG_IGN);
    // Ten bytes more than the table's 170.
    const rlimit limit{180, 180};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string(kSkip) + "setrlimit(RLIMIT_FSIZE) refused";

    KVDBF t;
    Expect(failures, t.OpenDBF(Wide(table())), "the table opens");
    Expect(failures, ErrorOf([&] {
                       t.AddRow(L"Dan                 33", false);
                     }) == std::error_code(EFBIG, std::generic_category()).message(),
           "the append fails with EFBIG part way through its record");
    Expect(failures, t.RowsCount() == 3, "the count in memory is not raised");
    Bytes after = ReadFile(table());
    Expect(failures, testing_support::Fixed32At(after, 4) == 3, "the count on disk is not raised");
    Expect(failures, after.substr(0, 169) == original_.substr(0, 169), "the records that were there are whole");

    // Compaction writes only below where the records were; the append then
    // fits.
    Expect(failures, ErrorOf([&] { t.Defrag(); }) == "no error", "compaction works under the limit");
    Expect(failures, t.RowsCount() == 2, "compaction drops the marked record");
    Expect(failures, ErrorOf([&] { t.AddRow(L"Dan                 33", false); }) == "no error", "the append fits");
    after = ReadFile(table());
    Expect(failures, after.size() == 97 + 3 * 24 + 1 && testing_support::Fixed32At(after, 4) == 3,
           "three records and the end marker");
    return failures;
  });
}

TEST_F(RealFaultsTest, ReadOnlyByPermissions) {
  ExpectInChild([&] {
    std::string failures;
    std::filesystem::permissions(table(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
    // Root passes any permission bits: become nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      return std::string(kSkip) + "cannot leave the root user";
    }
    KVDBF t;
    Expect(failures,
           ErrorOf([&] { t.OpenDBF(Wide(table())); }) == std::make_error_code(std::errc::permission_denied).message(),
           "opening for writing fails with EACCES");
    Expect(failures, !t.IsDbfOpen(), "the table is not open");
    Expect(failures, ReadFile(table()) == original_, "the file is unchanged");
    return failures;
  });
}

// Makes a private mount namespace and mounts a tmpfs of size bytes on
// folder; returns "" or why it cannot.
std::string MountTmpfs(const std::filesystem::path& folder, const std::string& options) {
  if (::unshare(CLONE_NEWNS) != 0) return "cannot make a mount namespace (needs CAP_SYS_ADMIN)";
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "cannot make the mounts private";
  std::filesystem::create_directories(folder);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return "cannot mount a tmpfs";
  return "";
}

TEST_F(RealFaultsTest, ReadOnlyFileSystem) {
  ExpectInChild([&] {
    const auto folder = dir_ / "ro";
    const std::string why = MountTmpfs(folder, "size=1m");
    if (!why.empty()) return kSkip + why;
    WriteFile(folder / "t.dbf", original_);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string(kSkip) + "cannot remount read-only";
    }
    std::string failures;
    KVDBF t;
    Expect(failures, ErrorOf([&] {
                       t.OpenDBF(Wide(folder / "t.dbf"));
                     }) == std::make_error_code(std::errc::read_only_file_system).message(),
           "opening for writing fails with EROFS, even for root");
    Expect(failures, ReadFile(folder / "t.dbf") == original_, "the file is unchanged");
    Expect(failures, BatchCheck(dir_ / "zentrova", folder / "t.dbf") == "0", "the batch check gives 0");
    return failures;
  });
}

TEST_F(RealFaultsTest, FullFileSystem) {
  ExpectInChild([&] {
    const auto folder = dir_ / "full";
    const std::string why = MountTmpfs(folder, "size=16m");
    if (!why.empty()) return kSkip + why;
    std::filesystem::copy_file(dir_ / "zentrova", folder / "zentrova");
    WriteFile(folder / "t.dbf", original_);
    // Fill every block that is left.
    {
      const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
      const std::string block(4096, 'f');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      ::close(fd);
    }
    std::string failures;
    // Rewriting the header needs no new block, so the check itself passes;
    // the new flag file is created but its byte needs a block, so neither
    // "1" nor "0" can be written and the flag stays empty.
    KVDBF t;
    Expect(failures, t.OpenDBF(Wide(folder / "t.dbf")), "the table opens");
    Expect(failures, ErrorOf([&] { t.CloseDBF(); }) == "no error", "the header is rewritten in place");
    Expect(failures, ReadFile(folder / "t.dbf") == Today(original_), "only the date changed");
    Expect(failures,
           BatchCheck(folder / "zentrova", folder / "t.dbf") ==
               "Err<0>: Ошибка записи флага <0>\nzentrova: not even 0 could be written into the flag: cannot write " +
                   (folder / "flag").string() + ": No space left on device\n",
           "the batch check reports the flag it cannot write, and why");
    return failures;
  });
}

TEST_F(RealFaultsTest, FileRemovedWhileOpen) {
  KVDBF t;
  ASSERT_TRUE(t.OpenDBF(Wide(table())));
  std::filesystem::remove(table());
  // The open file lives on until it is closed; the close writes into it
  // and leaves no new file behind.
  EXPECT_EQ(2, t.ColumnsCount());
  t.CloseDBF();
  EXPECT_FALSE(std::filesystem::exists(table()));

  // Compaction shortens the open file, which needs no name.
  WriteFile(table(), original_);
  KVDBF u;
  ASSERT_TRUE(u.OpenDBF(Wide(table())));
  std::filesystem::remove(table());
  {
    MessageRecorder recorder;
    u.Defrag();
    EXPECT_TRUE(recorder.messages().empty());
  }
  EXPECT_EQ(2, u.RowsCount());
  EXPECT_EQ(L"Ann                  42", u.GetRow(1, false));
  EXPECT_EQ(L"Bob                  17", u.GetRow(2, false));
  EXPECT_FALSE(std::filesystem::exists(table()));
}

// Another program renames the open table and puts a file of its own under
// the old name; compaction shortens the table it holds, never the file that
// now carries the name, whether that name was given whole or relative to a
// working folder that has changed since.
TEST_F(RealFaultsTest, DefragShortensTheTableNotTheFileNowUnderItsName) {
  struct Case {
    const char* name;
    bool relative;
  };
  const Case cases[] = {{"full name, table renamed", false}, {"relative name, working folder changed", true}};
  const Bytes unrelated(300, 'u');
  // Two live records of 24 bytes after the 97-byte header, and the end
  // marker.
  const size_t compacted = 97 + 2 * 24 + 1;
  const auto saved_folder = std::filesystem::current_path();
  for (const Case& c : cases) {
    WriteFile(table(), original_);
    std::filesystem::remove(dir_ / "moved.dbf");
    const auto elsewhere = dir_ / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    KVDBF t;
    std::filesystem::path real = table();
    std::filesystem::path impostor = table();
    if (c.relative) {
      std::filesystem::current_path(dir_.path());
      ASSERT_TRUE(t.OpenDBF(L"t.dbf")) << c.name;
      std::filesystem::current_path(elsewhere);
      impostor = elsewhere / "t.dbf";
    } else {
      ASSERT_TRUE(t.OpenDBF(Wide(table()))) << c.name;
      std::filesystem::rename(table(), dir_ / "moved.dbf");
      real = dir_ / "moved.dbf";
    }
    WriteFile(impostor, unrelated);
    MessageRecorder recorder;
    t.Defrag();
    std::filesystem::current_path(saved_folder);
    EXPECT_TRUE(recorder.messages().empty()) << c.name;
    EXPECT_EQ(unrelated, ReadFile(impostor)) << c.name;
    const Bytes after = ReadFile(real);
    ASSERT_EQ(compacted, after.size()) << c.name;
    EXPECT_EQ(original_.substr(8, 97 + 2 * 24 - 8), after.substr(8, 97 + 2 * 24 - 8)) << c.name;
    EXPECT_EQ('\x1A', after.back()) << c.name;
    EXPECT_EQ(2, testing_support::Fixed32At(after, 4)) << c.name;
  }
}

TEST_F(RealFaultsTest, FileTruncatedWhileOpen) {
  for (const uintmax_t length : {uintmax_t{0}, uintmax_t{10}, uintmax_t{40}}) {
    WriteFile(table(), original_);
    KVDBF t;
    ASSERT_TRUE(t.OpenDBF(Wide(table()))) << length;
    std::filesystem::resize_file(table(), length);
    // The queries answer from what was read at opening; the close writes
    // only the date, at bytes 1..3, whatever is left.
    EXPECT_EQ(3, t.RowsCount()) << length;
    EXPECT_EQ(L"AGE", t.GetColName(2).substr(0, 3)) << length;
    // The records are gone: they read as zero bytes, and there is no byte
    // after the last one to append behind.
    EXPECT_EQ(std::wstring(23, L'\0'), t.GetRow(1, false)) << length;
    EXPECT_FALSE(t.IsRowDeleted(3)) << length;
    EXPECT_FALSE(t.AddRow(L"Dan", false)) << length;
    t.CloseDBF();
    const Bytes after = ReadFile(table());
    ASSERT_EQ(std::max<uintmax_t>(length, 4), after.size()) << length;
    // A file cut to nothing gets a zero byte in front of the date.
    EXPECT_EQ(length == 0 ? Bytes(1, '\0') : original_.substr(0, 1), after.substr(0, 1)) << length;
    EXPECT_EQ(FixedDateBytes(), after.substr(1, 3)) << length;
    EXPECT_EQ(original_.substr(4, after.size() - 4), after.substr(4)) << length;
  }
}

// The sanitizers' runtime reads /proc/self/maps as the program starts.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Puts a user's file named flag and a program named zentrova-window that
// leaves the file "ran" when run into folder, the working folder of a run
// whose program cannot find its own.
void PlantInWorkingFolder(const std::filesystem::path& folder) {
  WriteFile(folder / "flag", "USERDATA");
  WriteFile(folder / "zentrova-window", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
  std::filesystem::permissions(folder / "zentrova-window", std::filesystem::perms::owner_all);
}

// Runs program (a check of table, then no arguments) in working folder
// with a display named; returns "" when neither wrote a flag, started a
// program or touched the table, and both said so and ended with status 1.
std::string ExpectNothingWithoutOwnFolder(const std::filesystem::path& program, const std::filesystem::path& folder,
                                          const std::filesystem::path& table, const Bytes& original) {
  ::setenv("DISPLAY", ":0", 1);
  std::string failures;
  const auto check = RunProgram(program, {"check", table.string()});
  Expect(failures, check.exit_code == 1, "check: exit status " + std::to_string(check.exit_code));
  // A sanitizers' runtime may add a warning of its own.
  Expect(failures,
         check.standard_error.find("zentrova: cannot find the program's own folder; no table checked, no flag "
                                   "written: cannot read /proc/self/exe: ") != std::string::npos,
         "check: " + check.standard_error);
  Expect(failures, ReadFile(table) == original, "check: the table is untouched");
  const auto window = RunProgram(program, {});
  Expect(failures, window.exit_code == 1, "window: exit status " + std::to_string(window.exit_code));
  Expect(failures,
         window.standard_error.find("zentrova: cannot start the window program: cannot find the program's own "
                                    "folder: cannot read /proc/self/exe: ") != std::string::npos,
         "window: " + window.standard_error);
  Expect(failures, ReadFile(folder / "flag") == "USERDATA", "the working folder's flag is untouched");
  Expect(failures, !std::filesystem::exists(folder / "ran"), "the working folder's zentrova-window did not run");
  return failures;
}

TEST_F(RealFaultsTest, WithoutProcTheProgramWritesAndStartsNothing) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime cannot start without /proc";
  const auto work = dir_ / "work";
  std::filesystem::create_directory(work);
  PlantInWorkingFolder(work);
  ExpectInChild([&] {
    // /proc hidden under an empty tmpfs, in a mount namespace of its own.
    const std::string why = MountTmpfs("/proc", "size=64k");
    if (!why.empty()) return kSkip + why;
    std::filesystem::current_path(work);
    return ExpectNothingWithoutOwnFolder(dir_ / "zentrova", work, table(), original_);
  });
}

TEST_F(RealFaultsTest, ProgramPathLongerThanPathMaxWritesAndStartsNothing) {
  ExpectInChild([&] {
    // Folder by folder, each name short, to a depth no path may reach; the
    // program and the planted files then lie in the working folder.
    const std::string name(200, 'd');
    std::filesystem::current_path(dir_.path());
    size_t depth = 0;
    for (; depth * (name.size() + 1) <= PATH_MAX; ++depth) {
      std::filesystem::create_directory(name);
      std::filesystem::current_path(name);
    }
    std::filesystem::copy_file(dir_ / "zentrova", "zentrova");
    PlantInWorkingFolder(".");
    std::string failures = ExpectNothingWithoutOwnFolder("./zentrova", ".", table(), original_);
    // Taken down the same way, folder by folder: no path reaches the
    // deepest.
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path().filename());
    for (; depth > 0; --depth) {
      std::filesystem::current_path("..");
      std::filesystem::remove(name);
    }
    return failures;
  });
}

// No file can be opened (as under prlimit --nofile=3): the arguments still
// come from main, so this is a check, not an attempt to start the window;
// the flag cannot be written either, which the status and standard error
// say.
TEST_F(RealFaultsTest, NoFreeFileDescriptorIsACheckWithoutAFlag) {
#ifndef ZENTROVA_STATIC_PROGRAM
  GTEST_SKIP() << "linked dynamically, the program cannot even load its libraries without a file descriptor";
#endif
  const auto result =
      RunProgram("/usr/bin/prlimit", {"--nofile=3", (dir_ / "zentrova").string(), "check", table().string()});
  EXPECT_EQ(1, result.exit_code);
  EXPECT_EQ("Err<0>: Ошибка записи флага <0>\nzentrova: not even 0 could be written into the flag: cannot open " +
                (dir_ / "flag").string() + ": Too many open files\n",
            result.standard_error);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "flag"));
  EXPECT_EQ(original_, ReadFile(table()));
}

// The flag cannot be written and standard error is a pipe nobody reads:
// the message fails, the process is not killed for it, and its status
// says that the flag is not this check's answer.
TEST_F(RealFaultsTest, BrokenStandardErrorEndsWithTheStatus) {
  std::filesystem::create_directory(dir_ / "flag");
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  ::close(fds[0]);
  std::string program = (dir_ / "zentrova").string();
  std::string check = "check";
  std::string path = table().string();
  char* argv[] = {program.data(), check.data(), path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ASSERT_EQ(0, rc);
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(1, WEXITSTATUS(status));
}

// The usage cannot be written (standard output is a full device): the
// program says so and fails, rather than end well with nothing said; it
// still checks nothing.
TEST_F(RealFaultsTest, HelpToAFullDeviceFails) {
  const std::string program = (dir_ / "zentrova").string();
  for (const char* option : {"--help", "--version"}) {
    const auto result = RunProgram("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", program, option});
    EXPECT_EQ(74, result.exit_code) << option;
    EXPECT_EQ("zentrova: cannot write to standard output: No space left on device\n", result.standard_error) << option;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "flag"));
}

}  // namespace
