/*
 * Starts the program with its output and error streams going to files in a temporary folder, waits
 * for it to end, then reads both files back. As the streams are files and not pipes, a child that
 * writes a lot cannot block on a full pipe.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/RunProgram.h"
#include "testing/TestSupport.h"

extern char** environ;

namespace testing_support {

ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  TempDir dir;
  const std::string err_path = (dir / "stderr").string();
  const std::string out_path = (dir / "stdout").string();
  std::vector<std::string> argv_strings{program.string()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_strings, which must not change or go away until the spawn is
  // done.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program.string());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("cannot wait for " + program.string());
  // A child ended by a signal is reported as the shell does it: signal 9 gives 128 + 9 = 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(err_path), ReadFile(out_path)};
}

}  // namespace testing_support
