// The program without a command line: it loads the window module that lies
// beside it and runs the window, or says why it cannot.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"
#include "TestSupport.h"

extern char** environ;

namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

// Starts program without arguments on Qt's offscreen platform, its output
// thrown away. Returns its process id.
pid_t StartOffscreen(const std::filesystem::path& program) {
  std::vector<std::string> env_strings{"QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env_strings.emplace_back(*e);
  }
  std::vector<char*> env;
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::string name = program.string();
  char* argv[] = {name.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

TEST(WindowModuleTest, ProgramWithoutCommandLineRunsTheWindow) {
  TempDir dir;
  std::filesystem::copy_file(ZENTROVA_EXE, dir / "zentrova");
  std::filesystem::copy_file(ZENTROVA_WINDOW_MODULE, dir / "zentrova_window.so");
  const pid_t pid = StartOffscreen(dir / "zentrova");
  ASSERT_GT(pid, 0);

  // The window is up once the module and Qt's widgets are mapped in; the
  // process then keeps running its event loop.
  const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
  bool loaded = false;
  int status = 0;
  for (int i = 0; i < 200 && !loaded; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(0, waitpid(pid, &status, WNOHANG)) << "the program ended before its window was up";
    const std::string mapped = ReadFile(maps);
    loaded = mapped.find((dir / "zentrova_window.so").string()) != std::string::npos &&
             mapped.find("libQt6Widgets.so") != std::string::npos;
  }
  EXPECT_TRUE(loaded);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(0, waitpid(pid, &status, WNOHANG)) << "the window ended by itself";
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

TEST(WindowModuleTest, MissingModuleIsReported) {
  TempDir dir;
  std::filesystem::copy_file(ZENTROVA_EXE, dir / "zentrova");
  const auto result = RunProgram(dir / "zentrova", {});
  EXPECT_EQ(1, result.exit_code);
  EXPECT_EQ(0u, result.standard_error.rfind("zentrova: cannot load the window: ", 0)) << result.standard_error;
}

}  // namespace
