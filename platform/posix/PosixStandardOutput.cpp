// Standard output on Linux, written with write().

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/StandardOutput.h"

namespace platform {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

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
