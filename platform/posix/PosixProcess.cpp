// The program's services on Linux: the arguments come from main, the
// executable from /proc.

#include "platform/posix/PosixProcess.h"

#include <limits.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/Process.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/Utf8.h"

extern char** environ;

namespace platform {

namespace {

// main's arguments, its own name first; none until KeepArguments.
int g_argc = 0;
char** g_argv = nullptr;

}  // namespace

void posix::KeepArguments(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
}

std::vector<std::wstring> CommandLineArguments() {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < g_argc; ++i) arguments.push_back(posix::FromUtf8(g_argv[i]));
  return arguments;
}

std::wstring ProgramFolder() {
  // The system gives no path longer than PATH_MAX; a full buffer would be
  // one cut short.
  std::string path(PATH_MAX + 1, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read /proc/self/exe");
  if (static_cast<size_t>(n) >= path.size()) {
    throw std::system_error(ENAMETOOLONG, std::generic_category(), "cannot read /proc/self/exe");
  }
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  // Anything but a whole path would be taken relative to the working folder.
  if (path.empty() || path.front() != '/') {
    throw std::system_error(ENOENT, std::generic_category(), "/proc/self/exe names no whole path");
  }
  return posix::FromUtf8(slash == 0 ? "/" : path.substr(0, slash));
}

std::wstring FileInFolder(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'/') return folder + name;
  return folder + L"/" + name;
}

bool PathExists(const std::wstring& path) {
  std::string native;
  struct stat st {};
  return posix::NativePath(path, native) && ::stat(native.c_str(), &st) == 0;
}

std::wstring FileName(const std::filesystem::path& path) { return posix::FromUtf8(path.native()); }

std::string SystemBytes(std::wstring_view text) { return posix::ToUtf8(text); }

std::filesystem::path SystemPath(const std::wstring& name) { return {posix::ToUtf8(name)}; }

std::string NameBytes(std::wstring_view name) { return posix::ToUtf8(name); }

void OwnFileTable() {
  // Without it, every open and close takes the one lock of the process's
  // table in turn. Failing, the table stays shared, which is only slower.
  static_cast<void>(::unshare(CLONE_FILES));
}

std::string SystemMessage(const std::error_code& error) { return error.message(); }

std::error_code ReplaceProcess(const std::string& path) {
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  ::execv(program.c_str(), argv);
  return {errno, std::generic_category()};
}

bool RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<std::string> words{path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool StandardOutputIsOnThatTerminal() {
  struct stat out {};
  struct stat error {};
  return ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1 && ::fstat(STDOUT_FILENO, &out) == 0 &&
         ::fstat(STDERR_FILENO, &error) == 0 && out.st_rdev == error.st_rdev;
}

void KeepStandardOutputBytes() {}

void EndProcess(int Status) { std::exit(Status); }

}  // namespace platform
