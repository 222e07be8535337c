// The program's services on Linux: the command line and the executable come
// from /proc.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "PosixFiles.h"
#include "Process.h"
#include "Utf8.h"

namespace platform {

namespace {

// The whole of /proc/self/cmdline, "" when it cannot be read. Plain reads,
// not a stream: a stream sets up the locale machinery, which the batch
// check would pay for at every start and never use.
std::string ReadCommandLine() {
  std::string all;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return all;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return all;
}

}  // namespace

std::wstring CommandLineText() {
  const std::string all = ReadCommandLine();
  // The arguments are zero-terminated; the first is the program's name.
  const size_t first_end = all.find('\0');
  if (first_end == std::string::npos || first_end + 1 >= all.size()) return L"";
  std::string args = all.substr(first_end + 1);
  if (!args.empty() && args.back() == '\0') args.pop_back();
  for (char& c : args) {
    if (c == '\0') c = ' ';
  }
  return posix::FromUtf8(args);
}

std::wstring ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return L".";
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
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

bool MayWrite(const std::wstring& path) {
  std::string native;
  return posix::NativePath(path, native) && ::access(native.c_str(), W_OK) == 0;
}

std::wstring FileName(const std::filesystem::path& path) { return posix::FromUtf8(path.native()); }

void EndProcess() { std::exit(0); }

}  // namespace platform
