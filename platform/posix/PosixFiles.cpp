// Files on Linux: one file descriptor per open file, positioned reads and
// writes, and stat() for the look-ups.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "../Platform.h"
#include "Utf8.h"

namespace platform {
namespace {

std::system_error PosixError(const std::string& what, const std::string& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path);
}

// The path as the system takes it, or false when it names no file: the
// system reads a name up to its first zero byte, which would make a name
// with a zero character stand for a different, shorter one.
bool NativePath(const std::wstring& path, std::string& native) {
  native = posix::ToUtf8(path);
  return !native.empty() && native.find('\0') == std::string::npos;
}

// Owns one file descriptor.
class ScopedFd final {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_.get(), data + done, count - done, Offset(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw PosixError("cannot read", path_);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pwrite(fd_.get(), data + done, count - done, Offset(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw PosixError("cannot write", path_);
      }
      // A write that takes nothing would otherwise be retried for ever.
      if (n == 0) {
        errno = EIO;
        throw PosixError("cannot write", path_);
      }
      done += static_cast<size_t>(n);
    }
  }

  uint64_t Length() override {
    // Seeking to the end rather than fstat(): reads and writes are
    // positioned, so the file offset is free, and on some file systems a
    // stat between writes makes each following write update the inode.
    const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
    if (end < 0) throw PosixError("cannot query the length of", path_);
    return static_cast<uint64_t>(end);
  }

 private:
  off_t Offset(uint64_t offset) const {
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
      errno = EINVAL;
      throw PosixError("offset out of range in", path_);
    }
    return static_cast<off_t>(offset);
  }

  ScopedFd fd_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::wstring& path, OpenMode mode) override {
    std::string native;
    if (!NativePath(path, native)) {
      errno = ENOENT;
      throw PosixError("cannot open", native);
    }
    int flags = O_RDWR | O_CLOEXEC;
    if (mode == OpenMode::kCreate) flags |= O_CREAT;
    int fd;
    do {
      fd = ::open(native.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw PosixError("cannot open", native);
    return std::make_unique<PosixFile>(fd, native);
  }

  bool IsNormalFile(const std::wstring& path) override {
    std::string native;
    struct stat st {};
    return NativePath(path, native) && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool PathExists(const std::wstring& path) override {
    std::string native;
    struct stat st {};
    return NativePath(path, native) && ::stat(native.c_str(), &st) == 0;
  }

  bool SetLength(const std::wstring& path, uint64_t length) override {
    std::string native;
    if (!NativePath(path, native) || length > static_cast<uint64_t>(INT64_MAX)) return false;
    ScopedFd fd(::open(native.c_str(), O_WRONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::ftruncate(fd.get(), static_cast<off_t>(length)) == 0;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace platform
