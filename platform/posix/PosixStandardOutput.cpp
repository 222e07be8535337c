// Standard output on Linux, written with write().

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/StandardOutput.h"

namespace platform {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

class PosixOutput final : public Output {
 public:
  // closed: standard output was closed when the program started. Pieces
  // of 256 KiB: a quarter of the writes of 64 KiB ones, and 187 MB of
  // reports written to a file in a tenth less time.
  explicit PosixOutput(bool closed) : Output(size_t{256} << 10) {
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

  // The pieces in as few writes as the system takes, each of up to
  // IOV_MAX of them, without joining them first.
  std::error_code PutAll(const std::vector<std::string>& pieces) override {
    vectors_.clear();
    for (const std::string& piece : pieces) {
      if (!piece.empty()) vectors_.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    iovec* next = vectors_.data();
    iovec* const end = next + vectors_.size();
    while (next != end) {
      const auto count = static_cast<int>(std::min<ptrdiff_t>(end - next, IOV_MAX));
      ssize_t n = ::writev(STDOUT_FILENO, next, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n == 0 ? std::error_code(EIO, std::generic_category()) : LastError();
      // A write that took part of the pieces: the rest from where it
      // stopped.
      for (; n > 0 && static_cast<size_t>(n) >= next->iov_len; ++next) n -= static_cast<ssize_t>(next->iov_len);
      if (n > 0) {
        next->iov_base = static_cast<char*>(next->iov_base) + n;
        next->iov_len -= static_cast<size_t>(n);
      }
    }
    return {};
  }

  // Linux releases the descriptor before it reports an error, EINTR
  // among them, so close() is never retried.
  std::error_code End() override {
    return ::close(STDOUT_FILENO) == 0 || errno == EINTR ? std::error_code{} : LastError();
  }

 private:
  std::vector<iovec> vectors_;  // PutAll's
};

}  // namespace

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

}  // namespace platform
