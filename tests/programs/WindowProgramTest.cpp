// The two programs on Linux: zentrova does the batch check without the
// window toolkit and hands over to zentrova-window, the one that links it,
// for the window and for the batch check's one message box.

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/RunProgram.h"
#include "testing/ScopedEnvironmentVariable.h"
#include "testing/TestSupport.h"

extern char** environ;

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::ScopedEnvironmentVariable;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kFlagMessage = "Err<0>: Ошибка записи флага <0>\n";

// What an ELF file asks of the system before it runs.
struct Linking {
  bool interpreter = false;  // a dynamic loader (PT_INTERP)
  bool dynamic = false;      // dynamic linking information (PT_DYNAMIC)
};

Linking LinkingOf(const std::filesystem::path& program) {
  const Bytes file = ReadFile(program);
  Elf64_Ehdr header{};
  if (file.size() < sizeof header) throw std::runtime_error("too short for an ELF header");
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    throw std::runtime_error("not a 64-bit ELF file");
  }
  Linking linking;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr entry{};
    const size_t at = header.e_phoff + i * header.e_phentsize;
    if (at + sizeof entry > file.size()) throw std::runtime_error("program header beyond the file");
    std::memcpy(&entry, file.data() + at, sizeof entry);
    if (entry.p_type == PT_INTERP) linking.interpreter = true;
    if (entry.p_type == PT_DYNAMIC) linking.dynamic = true;
  }
  return linking;
}

TEST(ProgramLinkingTest, BatchProgramNeedsNoDynamicLoader) {
#ifndef ZENTROVA_STATIC_PROGRAM
  GTEST_SKIP() << "the sanitizers' runtimes are shared libraries: this build links zentrova dynamically";
#endif
  const Linking linking = LinkingOf(ZENTROVA_EXE);
  EXPECT_FALSE(linking.interpreter);
  EXPECT_FALSE(linking.dynamic);
}

// The same reading finds the loader where there is one.
TEST(ProgramLinkingTest, WindowProgramLinksDynamically) {
  const Linking linking = LinkingOf(ZENTROVA_WINDOW_EXE);
  EXPECT_TRUE(linking.interpreter);
  EXPECT_TRUE(linking.dynamic);
}

// Both programs in a folder of their own, with a table beside them.
class WindowProgramTest : public ::testing::Test {
 protected:
  WindowProgramTest() {
    std::filesystem::copy_file(ZENTROVA_EXE, program());
    std::filesystem::copy_file(ZENTROVA_WINDOW_EXE, window_program());
    WriteFile(table(), BuildTable({{{"NAME", 'C', 20}}, {" Ann                "}}));
  }

  // The folder as the programs find it from /proc/self/exe.
  std::filesystem::path folder() const { return std::filesystem::canonical(dir_.path()); }
  std::filesystem::path program() const { return folder() / "zentrova"; }
  std::filesystem::path window_program() const { return folder() / "zentrova-window"; }
  std::filesystem::path table() const { return folder() / "t.dbf"; }

  // A flag that cannot be written: a directory stands where it would be.
  void BlockTheFlag() const { std::filesystem::create_directory(folder() / "flag"); }

  // The line that follows the flag's message, whether a box showed it or not.
  std::string FlagFailure() const {
    return "zentrova: not even 0 could be written into the flag: cannot open " + (folder() / "flag").string() +
           ": Is a directory\n";
  }

  TempDir dir_;
};

// Starts program without arguments on Qt's offscreen platform, its output
// thrown away. Returns its process id.
pid_t StartOffscreen(const std::filesystem::path& program) {
  const ScopedEnvironmentVariable platform_plugin("QT_QPA_PLATFORM", "offscreen");
  std::string name = program.string();
  char* argv[] = {name.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

TEST_F(WindowProgramTest, WithoutCommandLineTheProgramBecomesTheWindowProgram) {
  const pid_t pid = StartOffscreen(program());
  ASSERT_GT(pid, 0);

  // The same process, now running the window program with Qt's widgets
  // mapped in, and staying in its event loop.
  const std::string proc = "/proc/" + std::to_string(pid);
  bool window_up = false;
  int status = 0;
  for (int i = 0; i < 200 && !window_up; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(0, waitpid(pid, &status, WNOHANG)) << "the program ended before its window was up";
    std::error_code error;
    const auto running = std::filesystem::read_symlink(proc + "/exe", error);
    window_up =
        !error && running == window_program() && ReadFile(proc + "/maps").find("libQt6Widgets.so") != std::string::npos;
  }
  EXPECT_TRUE(window_up);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(0, waitpid(pid, &status, WNOHANG)) << "the window ended by itself";
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

TEST_F(WindowProgramTest, MissingWindowProgramIsReported) {
  std::filesystem::remove(window_program());
  const auto result = RunProgram(program(), {});
  EXPECT_EQ(1, result.exit_code);
  EXPECT_EQ("zentrova: cannot start the window program " + window_program().string() + ": No such file or directory\n",
            result.standard_error);
}

// Asked by hand, the window program answers --help and --version without
// a display, as zentrova does.
TEST_F(WindowProgramTest, WindowProgramAnswersHelpWithoutADisplay) {
  const ScopedEnvironmentVariable display("DISPLAY", nullptr);
  const ScopedEnvironmentVariable wayland_display("WAYLAND_DISPLAY", nullptr);
  const ScopedEnvironmentVariable platform_plugin("QT_QPA_PLATFORM", nullptr);
  const auto help = RunProgram(window_program(), {"--help"});
  EXPECT_EQ(0, help.exit_code);
  EXPECT_EQ("", help.standard_error);
  EXPECT_EQ(0u, help.standard_output.rfind("Usage: zentrova-window\n", 0)) << help.standard_output;
  const auto version = RunProgram(window_program(), {"--version"});
  EXPECT_EQ(0, version.exit_code);
  EXPECT_EQ("zentrova-window " ZENTROVA_VERSION "\n", version.standard_output);
  const auto other = RunProgram(window_program(), {"--other"});
  EXPECT_EQ(2, other.exit_code);
  EXPECT_EQ(0u, other.standard_error.rfind("zentrova-window: ", 0)) << other.standard_error;
}

// Built without the window, the program says so in its help, and in one
// line when started without arguments.
TEST_F(WindowProgramTest, BuildWithoutTheWindowSaysSo) {
  std::filesystem::remove(program());
  std::filesystem::remove(window_program());
  std::filesystem::copy_file(ZENTROVA_WITHOUT_WINDOW_EXE, program());
  const auto bare = RunProgram(program(), {});
  EXPECT_EQ(1, bare.exit_code);
  EXPECT_EQ(
      "zentrova: this build has no window (configured with -DZENTROVA_WINDOW=OFF); check a table without one: "
      "zentrova check PATH\n",
      bare.standard_error);
  const auto help = RunProgram(program(), {"--help"});
  EXPECT_EQ(0, help.exit_code);
  EXPECT_NE(std::string::npos, help.standard_output.find("built without its window")) << help.standard_output;
  EXPECT_EQ(std::string::npos, help.standard_output.find("replaces itself")) << help.standard_output;
  // The check itself is the same.
  EXPECT_EQ(0, RunProgram(program(), {"check", table().string()}).exit_code);
  EXPECT_EQ("1", ReadFile(folder() / "flag"));
}

// The flag's message goes to a window program that stands in for the real
// one: it writes down its arguments and ends with the status asked for.
TEST_F(WindowProgramTest, FlagMessageGoesThroughTheWindowProgramWhenADisplayIsNamed) {
  std::filesystem::copy_file(FAKE_WINDOW_PROGRAM, window_program(), std::filesystem::copy_options::overwrite_existing);
  BlockTheFlag();
  const std::string box_arguments = "--critical-message\nErr<0>\nОшибка записи флага <0>\n";
  struct Case {
    const char* name;
    const char* display;
    const char* wayland_display;
    const char* window_status;
    std::string arguments;  // what the window program was given; "" when not started
    std::string standard_error;
  };
  const Case cases[] = {
      {"X display, the box is shown", ":0", nullptr, "0", box_arguments, FlagFailure()},
      {"Wayland display, the box is shown", nullptr, "wayland-0", "0", box_arguments, FlagFailure()},
      {"the window program fails", ":0", nullptr, "1", box_arguments, kFlagMessage + FlagFailure()},
      {"no display", nullptr, nullptr, "0", "", kFlagMessage + FlagFailure()},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder() / "arguments");
    const ScopedEnvironmentVariable display("DISPLAY", c.display);
    const ScopedEnvironmentVariable wayland_display("WAYLAND_DISPLAY", c.wayland_display);
    const ScopedEnvironmentVariable window_status("FAKE_WINDOW_EXIT_STATUS", c.window_status);
    const auto result = RunProgram(program(), {"check", table().string()});
    // Shown or not, the flag is not this check's answer.
    EXPECT_EQ(1, result.exit_code) << c.name;
    EXPECT_EQ(c.standard_error, result.standard_error) << c.name;
    const auto arguments = folder() / "arguments";
    EXPECT_EQ(c.arguments, std::filesystem::exists(arguments) ? ReadFile(arguments) : "") << c.name;
  }
}

// A display that is named but cannot be reached: the real window program
// cannot show the box, and the message goes to standard error instead.
TEST_F(WindowProgramTest, UnreachableDisplayReportsOnStandardError) {
  BlockTheFlag();
  const ScopedEnvironmentVariable display("DISPLAY", "unix:/nonexistent-display");
  const ScopedEnvironmentVariable platform_plugin("QT_QPA_PLATFORM", "xcb");
  const auto result = RunProgram(program(), {"check", table().string()});
  EXPECT_EQ(1, result.exit_code);
  EXPECT_NE(std::string::npos, result.standard_error.find(kFlagMessage)) << result.standard_error;
}

#ifndef ZENTROVA_STATIC_PROGRAM
// Linked dynamically, the batch program still loads nothing of the window
// toolkit when a display is named: the dynamic loader's account of the
// libraries it loads names none of Qt's.
TEST_F(WindowProgramTest, BatchCheckLoadsNoWindowToolkit) {
  const ScopedEnvironmentVariable display("DISPLAY", ":0");
  const ScopedEnvironmentVariable loader_account("LD_DEBUG", "libs");
  const auto result = RunProgram(program(), {"check", table().string()});
  EXPECT_EQ(0, result.exit_code);
  EXPECT_EQ("1", ReadFile(folder() / "flag"));
  // The account is there: it names the C library the program does load.
  EXPECT_NE(std::string::npos, result.standard_error.find("libc.so"));
  EXPECT_EQ(std::string::npos, result.standard_error.find("libQt6"));
}
#endif

}  // namespace
