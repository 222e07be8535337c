// Whether a display can be reached on Linux: a Wayland socket, or an X
// server's local socket or TCP port, that accepts a connection.

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/Display.h"

namespace platform {
namespace {

// How long a TCP display may take to accept.
constexpr int kTcpTimeoutMs = 3000;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A socket that closes itself.
class Socket {
 public:
  Socket(int domain, int type) : fd_(::socket(domain, type | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Connects to a local stream socket; abstract names start with a zero byte.
bool LocalSocketAccepts(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, name.data(), name.size());
  const Socket socket(AF_UNIX, SOCK_STREAM);
  if (socket.fd() < 0) return false;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  return ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

// Connects to one TCP address, waiting at most kTcpTimeoutMs.
bool TcpAddressAccepts(const addrinfo& address) {
  const Socket socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK);
  if (socket.fd() < 0) return false;
  if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd waiting{socket.fd(), POLLOUT, 0};
  if (::poll(&waiting, 1, kTcpTimeoutMs) != 1) return false;
  int error = 0;
  socklen_t size = sizeof(error);
  return ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool TcpServerAccepts(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool accepts = false;
  for (const addrinfo* a = found; a != nullptr && !accepts; a = a->ai_next) accepts = TcpAddressAccepts(*a);
  ::freeaddrinfo(found);
  return accepts;
}

bool WaylandReachable(const DisplayEnvironment& environment) {
  const std::string& name = environment.wayland_display;
  if (name.empty()) return false;
  if (name.front() == '/') return LocalSocketAccepts(name);
  return !environment.runtime_dir.empty() && LocalSocketAccepts(environment.runtime_dir + "/" + name);
}

// The display number of an X display name "[host]:n[.screen]".
std::optional<int> DisplayNumber(const std::string& digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool XServerReachable(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::optional<int> number = DisplayNumber(rest.substr(0, rest.find('.')));
  if (!number) return false;
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(*number);
    return LocalSocketAccepts(std::string(1, '\0') + path) || LocalSocketAccepts(path);
  }
  // X servers listen on TCP port 6000 + n.
  return TcpServerAccepts(host, 6000 + *number);
}

}  // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
  return {Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"), Variable("XDG_RUNTIME_DIR"), Variable("DISPLAY")};
}

bool DisplayReachable(const DisplayEnvironment& environment) {
  return !environment.qt_platform.empty() || WaylandReachable(environment) || XServerReachable(environment.x_display);
}

}  // namespace platform
