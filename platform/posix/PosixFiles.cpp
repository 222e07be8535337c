// Files on Linux: one file descriptor per open file, positioned reads and
// writes, and stat() for the look-ups.

#include "platform/posix/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/Utf8.h"

namespace platform {
namespace {

std::system_error PosixError(const std::string& what, const std::string& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path);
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

  // Closes the descriptor and gives close()'s result. The descriptor is
  // gone afterwards even when close() fails: Linux releases it before it
  // reports an error, also for EINTR, so it is never closed twice.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 ? 0 : ::close(fd);
  }

 private:
  int fd_;
};

class PosixFile final : public File {
 public:
  // read_only: writes are refused whatever the descriptor allows.
  PosixFile(int fd, std::string path, bool read_only) : fd_(fd), path_(std::move(path)), read_only_(read_only) {}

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
    RefuseIfReadOnly("cannot write");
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

  FileFacts Facts() override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) throw PosixError("cannot query", path_);
    const FileKind kind = S_ISREG(st.st_mode)   ? FileKind::kFile
                          : S_ISDIR(st.st_mode) ? FileKind::kDirectory
                                                : FileKind::kOther;
    constexpr int64_t kNanoseconds = 1000000000;
    return {kind, st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0,
            static_cast<int64_t>(st.st_ctim.tv_sec) * kNanoseconds + st.st_ctim.tv_nsec};
  }

  void Truncate(uint64_t length) override {
    RefuseIfReadOnly("cannot set the length of");
    const off_t size = Offset(length);
    int rc;
    do {
      rc = ::ftruncate(fd_.get(), size);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) throw PosixError("cannot set the length of", path_);
  }

  void Close() override {
    if (fd_.Close() != 0) throw PosixError("cannot close", path_);
  }

 private:
  off_t Offset(uint64_t offset) const {
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
      errno = EINVAL;
      throw PosixError("offset out of range in", path_);
    }
    return static_cast<off_t>(offset);
  }

  void RefuseIfReadOnly(const char* what) const {
    if (!read_only_) return;
    errno = EBADF;
    throw PosixError(what, path_);
  }

  ScopedFd fd_;
  std::string path_;
  bool read_only_;
};

}  // namespace

namespace posix {

bool NativePath(const std::wstring& path, std::string& native) {
  native = ToUtf8(path);
  return !native.empty() && native.find('\0') == std::string::npos;
}

std::unique_ptr<File> OpenFile(const std::wstring& path, OpenMode mode) {
  std::string native;
  if (!NativePath(path, native)) {
    errno = ENOENT;
    throw PosixError("cannot open", native);
  }
  // Reading only, the open waits for nothing: a pipe or a device at the
  // name opens at once, and File::Facts tells it apart; on a normal file
  // O_NONBLOCK makes an open for writing fail instead of waiting for
  // another program to give up its lease.
  const bool read_only = mode == OpenMode::kReadOnly || mode == OpenMode::kReadIfWritable;
  int flags = mode == OpenMode::kReadOnly ? O_RDONLY : O_RDWR;
  flags |= read_only ? O_CLOEXEC | O_NOATIME | O_NONBLOCK | O_NOCTTY : O_CLOEXEC;
  if (mode == OpenMode::kCreate) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(native.c_str(), flags, 0666);
    // Only the file's owner may leave its access time alone.
    if (fd < 0 && errno == EPERM && (flags & O_NOATIME) != 0) {
      flags &= ~O_NOATIME;
      errno = EINTR;
    }
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw PosixError("cannot open", native);
  return std::make_unique<PosixFile>(fd, native, read_only);
}

bool IsNormalFile(const std::wstring& path) {
  std::string native;
  struct stat st {};
  return NativePath(path, native) && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace posix
}  // namespace platform
