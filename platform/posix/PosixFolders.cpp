// Folders and whole files on Linux: folders read through a descriptor
// opened without updating their access time, files and standard input
// read with read().

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

PathKind KindOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {S_ISDIR(st.st_mode), S_ISREG(st.st_mode)};
}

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

}  // namespace platform
