// Folders and files on Linux: folders read through a descriptor opened
// without updating their access time, files and standard input read with
// read().

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/Folders.h"

namespace platform {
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

struct CloseFolder {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A descriptor of its own, closed with it.
class PosixInput final : public Input {
 public:
  explicit PosixInput(int fd) : fd_(fd) {}
  ~PosixInput() override { ::close(fd_); }
  PosixInput(const PosixInput&) = delete;
  PosixInput& operator=(const PosixInput&) = delete;

  std::error_code Read(char* data, size_t count, size_t& read) override {
    for (;;) {
      const ssize_t n = ::read(fd_, data, count);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      read = static_cast<size_t>(n);
      return {};
    }
  }

  bool IsStandardOutput() const override {
    struct stat input {};
    struct stat output {};
    return ::fstat(fd_, &input) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(input.st_mode) &&
           input.st_dev == output.st_dev && input.st_ino == output.st_ino;
  }

 private:
  const int fd_;
};

// Makes input read fd, unless it is a folder: a copy of it above the
// standard descriptors.
std::error_code InputOf(int fd, std::unique_ptr<Input>& input) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return {EISDIR, std::generic_category()};
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (own < 0) return LastError();
  input = std::make_unique<PosixInput>(own);
  return {};
}

}  // namespace

PathKind KindOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {S_ISDIR(st.st_mode), S_ISREG(st.st_mode)};
}

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  const int fd = OpenFolder(folder.c_str());
  if (fd < 0) return LastError();
  // Closed however the listing ends: an entry may find no memory.
  const std::unique_ptr<DIR, CloseFolder> dir(::fdopendir(fd));
  if (dir == nullptr) {
    const std::error_code error = LastError();
    ::close(fd);
    return error;
  }
  std::error_code error;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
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
  return error;
}

std::error_code OpenInput(const std::filesystem::path& path, std::unique_ptr<Input>& input) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastError();
  const std::error_code error = InputOf(fd, input);
  ::close(fd);
  return error;
}

std::error_code OpenStandardInput(std::unique_ptr<Input>& input) { return InputOf(STDIN_FILENO, input); }

}  // namespace platform
