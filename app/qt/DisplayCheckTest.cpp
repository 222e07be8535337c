// Whether a display counts as reachable, against sockets the test listens
// on itself and names nobody listens on; and what the program does in
// window mode when none is.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Texts.h"
#include "platform/Display.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironmentVariable.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::RunProgram;
using testing_support::ScopedEnvironmentVariable;
using testing_support::TempDir;

// A listening socket, closed on destruction.
class Listener {
 public:
  // A local socket; an abstract name starts with a zero byte. Empty when
  // the name is taken. Bound without listening, it holds a name that then
  // refuses every connection.
  static std::optional<Listener> Local(const std::string& name, bool keep_listening = true) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, name.data(), name.size());
    Listener listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if (::bind(listener.fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0) return std::nullopt;
    if (keep_listening && ::listen(listener.fd_, 4) != 0) return std::nullopt;
    return listener;
  }

  // A TCP socket on 127.0.0.1. Empty when the port is taken.
  static std::optional<Listener> Tcp(int port, bool keep_listening = true) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Listener listener(::socket(AF_INET, SOCK_STREAM, 0));
    if (::bind(listener.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return std::nullopt;
    if (keep_listening && ::listen(listener.fd_, 4) != 0) return std::nullopt;
    return listener;
  }

  Listener(Listener&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Listener& operator=(Listener&&) = delete;
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  explicit Listener(int fd) : fd_(fd) {}
  int fd_;
};

// The abstract socket of X display n.
std::string XSocket(int n) { return std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(n); }

// The first display number from first upwards for which bind gives a
// socket, kept in listeners.
int FirstFree(int first, std::vector<Listener>& listeners, const std::function<std::optional<Listener>(int)>& bind) {
  for (int n = first;; ++n) {
    if (auto listener = bind(n)) {
      listeners.push_back(std::move(*listener));
      return n;
    }
  }
}

// An X display number nothing serves: its name is held by a socket that
// does not listen, and no socket file exists for it.
int SilentX(int first, std::vector<Listener>& listeners) {
  return FirstFree(first, listeners, [](int n) {
    const bool file = std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n));
    return file ? std::nullopt : Listener::Local(XSocket(n), false);
  });
}

TEST(DisplayCheckTest, ReachableOnlyWhenSomethingAcceptsOrThePlatformIsGiven) {
  TempDir runtime;
  std::vector<Listener> listeners;
  auto wayland = Listener::Local((runtime / "wayland-7").string());
  ASSERT_TRUE(wayland.has_value()) << "cannot listen in " << runtime.path();
  listeners.push_back(std::move(*wayland));
  // A socket file left behind by a compositor that is gone.
  ASSERT_TRUE(Listener::Local((runtime / "wayland-stale").string(), false).has_value());
  const int x = FirstFree(700, listeners, [](int n) { return Listener::Local(XSocket(n)); });
  const int silent_x = SilentX(x + 1, listeners);
  const int tcp = FirstFree(50, listeners, [](int n) { return Listener::Tcp(6000 + n); });
  const int silent_tcp = FirstFree(tcp + 1, listeners, [](int n) { return Listener::Tcp(6000 + n, false); });
  const std::string dir = runtime.path().string();

  struct Case {
    const char* name;
    platform::DisplayEnvironment environment;
    bool reachable;
  };
  const Case cases[] = {
      {"nothing set", {}, false},
      {"Qt's platform given", {.qt_platform = "offscreen"}, true},
      {"Qt's platform given, nothing else reachable",
       {.qt_platform = "xcb", .x_display = ":" + std::to_string(silent_x)},
       true},
      {"Wayland socket in the runtime folder", {.wayland_display = "wayland-7", .runtime_dir = dir}, true},
      {"Wayland socket by its full path", {.wayland_display = dir + "/wayland-7"}, true},
      {"Wayland name without a runtime folder", {.wayland_display = "wayland-7"}, false},
      {"Wayland socket nobody listens on", {.wayland_display = "wayland-stale", .runtime_dir = dir}, false},
      {"no Wayland socket of that name", {.wayland_display = "wayland-none", .runtime_dir = dir}, false},
      {"X server on its local socket", {.x_display = ":" + std::to_string(x)}, true},
      {"X server with a screen number", {.x_display = ":" + std::to_string(x) + ".0"}, true},
      {"X server named unix:n", {.x_display = "unix:" + std::to_string(x)}, true},
      {"X display nobody serves", {.x_display = ":" + std::to_string(silent_x)}, false},
      {"X server over TCP", {.x_display = "127.0.0.1:" + std::to_string(tcp)}, true},
      {"X display over TCP nobody serves", {.x_display = "127.0.0.1:" + std::to_string(silent_tcp)}, false},
      {"Wayland gone, X there",
       {.wayland_display = "wayland-stale", .runtime_dir = dir, .x_display = ":" + std::to_string(x)},
       true},
      {"no display number", {.x_display = "localhost"}, false},
      {"a display number that is not one", {.x_display = ":x"}, false},
      {"an empty display number", {.x_display = ":"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DisplayReachable(c.environment), c.reachable) << c.name;
}

#ifdef ZENTROVA_WINDOW_EXE
// With no display to reach, window mode says so in one line and how to go
// on, and exits with a status of its own before the window toolkit runs:
// started as zentrova, which hands over to the window program, or as the
// window program itself. Asked for the batch check's message box, the
// window program only fails, and the batch program reports instead.
TEST(NoDisplayTest, WindowModeSaysSoAndHowToGoOn) {
  TempDir dir;
  std::filesystem::copy_file(ZENTROVA_EXE, dir / "zentrova");
  std::filesystem::copy_file(ZENTROVA_WINDOW_EXE, dir / "zentrova-window");
  std::vector<Listener> listeners;
  const std::string silent_display = ":" + std::to_string(SilentX(99, listeners));
  const std::string runtime = dir.path().string();
  const std::string line = std::string(texts::kNoDisplayMessage) + "\n";

  struct Case {
    const char* name;
    const char* display;
    const char* wayland_display;
    const char* program;
    std::vector<std::string> args;
    std::string standard_error;
  };
  const Case cases[] = {
      {"no display named", nullptr, nullptr, "zentrova", {}, line},
      {"an X display nobody serves", silent_display.c_str(), nullptr, "zentrova", {}, line},
      {"a Wayland socket that is not there", nullptr, "wayland-none", "zentrova", {}, line},
      {"neither reachable", silent_display.c_str(), "wayland-none", "zentrova", {}, line},
      {"the window program started by hand", nullptr, nullptr, "zentrova-window", {}, line},
      {"the window program asked for a message box",
       silent_display.c_str(),
       nullptr,
       "zentrova-window",
       {"--critical-message", "Title", "Text"},
       ""},
  };
  for (const Case& c : cases) {
    const ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", nullptr);
    const ScopedEnvironmentVariable display("DISPLAY", c.display);
    const ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", c.wayland_display);
    const ScopedEnvironmentVariable runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
    const auto result = RunProgram(dir / c.program, c.args);
    EXPECT_EQ(result.exit_code, texts::kNoDisplayStatus) << c.name;
    EXPECT_EQ(result.standard_error, c.standard_error) << c.name;
  }
}
#endif

}  // namespace
