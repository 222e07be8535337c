// The inspection's system services on Linux: folders read through a
// descriptor opened without updating their access time, a list of paths
// and standard output read and written with read() and write().

#include "inspect/System.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace inspect {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Opens a folder for listing. Only the owner may leave its access time
// alone; anyone else's listing updates it.
int OpenFolder(const char* path) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME;
  for (;;) {
    const int fd = ::open(path, flags);
    if (fd >= 0) return fd;
    if (errno == EPERM && (flags & O_NOATIME) != 0) {
      flags &= ~O_NOATIME;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

// Reads fd to its end into bytes.
std::error_code ReadAll(int fd, std::string& bytes) {
  char buffer[size_t{64} << 10];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    if (n == 0) return {};
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

class PosixOutput final : public Output {
 public:
  // closed: standard output was closed when the program started.
  explicit PosixOutput(bool closed) {
    if (closed) Fail(std::error_code(EBADF, std::generic_category()));
  }

 protected:
  std::error_code Put(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      // A write that takes nothing would otherwise be retried for ever.
      if (n <= 0) return n == 0 ? std::error_code(EIO, std::generic_category()) : LastError();
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }

  // Linux releases the descriptor before it reports an error, EINTR
  // among them, so close() is never retried.
  std::error_code End() override {
    return ::close(STDOUT_FILENO) == 0 || errno == EINTR ? std::error_code{} : LastError();
  }
};

}  // namespace

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  const int fd = OpenFolder(folder.c_str());
  if (fd < 0) return LastError();
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const std::error_code error = LastError();
    ::close(fd);
    return error;
  }
  std::error_code error;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) error = LastError();
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry found;
    found.Name = name;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        found.IsDirectory = S_ISDIR(st.st_mode);
        found.IsNormalFile = S_ISREG(st.st_mode);
      } else {
        found.Error = LastError();
      }
    } else {
      found.IsDirectory = entry->d_type == DT_DIR;
      found.IsNormalFile = entry->d_type == DT_REG;
    }
    entries.push_back(std::move(found));
  }
  ::closedir(dir);
  return error;
}

std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastError();
  const std::error_code error = ReadAll(fd, bytes);
  ::close(fd);
  return error;
}

std::error_code ReadStandardInput(std::string& bytes) { return ReadAll(STDIN_FILENO, bytes); }

void OwnFileTable() {
  // Without it, every open and close takes the one lock of the process's
  // table in turn. Failing, the table stays shared, which is only slower.
  static_cast<void>(::unshare(CLONE_FILES));
}

std::string SystemMessage(const std::error_code& error) { return error.message(); }

std::unique_ptr<Output> StandardOutput() {
  bool output_closed = false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    output_closed = output_closed || fd == STDOUT_FILENO;
    // The lowest free number is fd: those below it are taken by now.
    ::open("/dev/null", O_RDWR);
  }
  return std::make_unique<PosixOutput>(output_closed);
}

}  // namespace inspect
