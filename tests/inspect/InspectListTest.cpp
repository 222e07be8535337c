// The list of --files-from read as the run goes: the reports of the paths
// written so far come out while the list is still being written, and a
// read of the list that fails ends the run with status 66 after the
// reports of the paths before it. Linux only: pipes and /proc.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "testing/InspectFixtures.h"
#include "testing/TestSupport.h"
#include "tests/inspect/InspectRunPosix.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

// The paths of the JSON lines of output.
std::vector<std::string> PathsOf(const std::string& output) {
  std::vector<std::string> paths;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) paths.push_back(json::parse(line)["path"].get<std::string>());
  return paths;
}

// zentrova-inspect started with a pipe to its standard input and one from
// its standard output.
class PipedInspect {
 public:
  explicit PipedInspect(const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> all = {ZENTROVA_INSPECT_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~PipedInspect() {
    CloseList();
    if (from_ >= 0) ::close(from_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PipedInspect(const PipedInspect&) = delete;
  PipedInspect& operator=(const PipedInspect&) = delete;

  bool Started() const { return pid_ > 0; }

  // A write to a run that has ended fails, without the signal that would
  // end the test.
  bool WriteList(const std::string& text) {
    sigset_t broken_pipe;
    sigset_t before;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, &before);
    const bool written = ::write(to_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const timespec now{};
    while (sigtimedwait(&broken_pipe, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written;
  }
  void CloseList() {
    if (to_ >= 0) ::close(to_);
    to_ = -1;
  }

  // Reads the output until it holds lines whole lines or ends; gives up
  // after a minute without a byte, so that a run that holds its reports
  // back fails the test instead of hanging it.
  std::string ReadLines(size_t lines) {
    while (std::count(output_.begin(), output_.end(), '\n') < static_cast<std::ptrdiff_t>(lines)) {
      pollfd ready = {from_, POLLIN, 0};
      if (::poll(&ready, 1, 60000) != 1) break;
      char buffer[4096];
      const ssize_t n = ::read(from_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<size_t>(n));
    }
    return output_;
  }

  // The exit status, once the run has ended.
  int Wait() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string output_;
};

TEST(InspectListTest, ReportsComeWhileTheListIsWritten) {
  TempDir dir;
  const std::string a = (dir / "a.dbf").string();
  const std::string b = (dir / "b.dbf").string();
  testing_support::WriteFile(a, testing_support::InspectCases().front().bytes);
  testing_support::WriteFile(b, testing_support::InspectCases().front().bytes);
  for (const char* jobs : {"1", "4"}) {
    PipedInspect run({"--json", "--jobs", jobs, "--files-from", "-"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WriteList(a + "\n"));
    EXPECT_EQ(std::vector<std::string>{a}, PathsOf(run.ReadLines(1)))
        << jobs << " jobs: the first report before the list has ended";
    ASSERT_TRUE(run.WriteList(b + "\n"));
    run.CloseList();
    EXPECT_EQ((std::vector<std::string>{a, b}), PathsOf(run.ReadLines(3))) << jobs << " jobs";
    EXPECT_EQ(0, run.Wait()) << jobs << " jobs";
  }
}

// /proc/self/mem opens, and its first read, at address 0, which nothing
// maps, fails: the paths of the command line, before the list's, are
// reported, and nothing after.
TEST(InspectListTest, AReadOfTheListThatFailsEndsTheRunAfterTheReportsBeforeIt) {
  TempDir dir;
  const std::string a = (dir / "a.dbf").string();
  const std::string b = (dir / "b.dbf").string();
  testing_support::WriteFile(a, testing_support::InspectCases().front().bytes);
  for (const char* jobs : {"1", "4"}) {
    const testing_support::ChildResult result = testing_support::RunChild(
        ZENTROVA_INSPECT_EXE, {"--json", "--jobs", jobs, a, b, "--files-from", "/proc/self/mem"});
    EXPECT_EQ(66, result.exit_code) << jobs << " jobs";
    EXPECT_EQ((std::vector<std::string>{a, b}), PathsOf(result.standard_output)) << jobs << " jobs";
    EXPECT_EQ("zentrova-inspect: cannot read the list of paths: Input/output error\n", result.standard_error)
        << jobs << " jobs";
  }
}

// A list that is the file the reports are appended to would give back
// every report as more paths, for good: it is refused, and left as it was.
TEST(InspectListTest, TheFileTheReportsGoToIsNoList) {
  TempDir dir;
  const std::string a = (dir / "a.dbf").string();
  const std::string list = (dir / "list").string();
  testing_support::WriteFile(a, testing_support::InspectCases().front().bytes);
  struct Case {
    const char* name;
    const char* script;  // $1 the program, $2 the list
  };
  const Case cases[] = {
      {"named", "\"$1\" --files-from \"$2\" >>\"$2\""},
      {"on standard input", "\"$1\" --files-from - <\"$2\" >>\"$2\""},
      {"opened for reading and writing", "\"$1\" --files-from - <>\"$2\" >&0"},
  };
  for (const Case& c : cases) {
    testing_support::WriteFile(list, a);
    const testing_support::ChildResult result =
        testing_support::RunChild("/bin/sh", {"-c", c.script, "sh", ZENTROVA_INSPECT_EXE, list});
    EXPECT_EQ(66, result.exit_code) << c.name;
    EXPECT_EQ("zentrova-inspect: cannot read the list of paths: it is the file the reports are written to\n",
              result.standard_error)
        << c.name;
    EXPECT_EQ(a, testing_support::ReadFile(list)) << c.name;
  }
}

}  // namespace
