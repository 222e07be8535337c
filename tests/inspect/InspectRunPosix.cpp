/*
 * Forks and executes a program with its output sent to files, then polls until it ends or its time
 * is up and reads the files back. The check for nobody is one such run, judged by its exit code
 * alone. The tmpfs helper instead runs a function in a child that has its own mount namespace, so
 * the test process never sees the mount.
 */
#include "tests/inspect/InspectRunPosix.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "testing/ChildProcess.h"
#include "testing/TestSupport.h"

extern char** environ;

namespace testing_support {

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup) {
  TempDir dir;
  const std::string out_path = setup.standard_output.empty() ? (dir / "stdout").string() : setup.standard_output;
  const std::string err_path = (dir / "stderr").string();
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), args.begin(), args.end());
  // These pointers lead into strings, which must not change from here on. Both arrays are built
  // before the fork, as another thread may hold the allocator's lock at that moment.
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  // The setup's entries come first because getenv returns the first match for a name.
  std::vector<std::string> environment = setup.environment;
  for (char** p = environ; *p != nullptr; ++p) environment.emplace_back(*p);
  std::vector<char*> envp;
  for (std::string& s : environment) envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    // Only calls that are safe after fork() from here on.
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 125 means the setup failed, 127 below that the program could not be executed.
    if (err < 0 || ::dup2(err, 2) < 0) ::_exit(125);
    if (setup.standard_output == "-") {
      ::close(1);
    } else {
      // Opened while still the test's user, so nobody needs no right to the file or its folder.
      const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out < 0 || ::dup2(out, 1) < 0) ::_exit(125);
      ::close(out);
    }
    ::close(err);
    // The user goes last: after setuid the child may no longer change its groups.
    if (setup.as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(125);
    }
    for (const auto& [resource, value] : setup.limits) {
      const rlimit limit{value, value};
      if (::setrlimit(resource, &limit) != 0) ::_exit(125);
    }
    // Nothing the test runner left open counts against a limit.
    ::close_range(3, ~0U, 0);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ChildResult result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + setup.time_limit;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A child killed at the time limit gives 128 + 9 = 137, unless it ended by itself just before
  // the signal.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.standard_error = ReadFile(err_path);
  if (setup.standard_output.empty()) result.standard_output = ReadFile(out_path);
  return result;
}

bool NobodyCanRun(const std::string& program) {
  if (::geteuid() != 0) return false;
  ChildSetup setup;
  setup.as_nobody = true;
  return RunChild(program, {"--version"}, setup).exit_code == 0;
}

std::string WithTmpfs(const std::string& folder, unsigned long flags, const std::string& options,
                      const std::function<std::string()>& body) {
  return InChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return "skip: cannot make a mount namespace (needs CAP_SYS_ADMIN)";
    // Private first, or the tmpfs could spread to the namespace this one was copied from.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      return "skip: cannot mount a tmpfs";
    }
    return body();
  });
}

}  // namespace testing_support
