// Whether a window program will find a display to show its window on,
// decided before its toolkit runs. Linux only: one implementation, in
// posix/, in the target zentrova_process.

#ifndef ZENTROVA_PLATFORM_DISPLAY_H_
#define ZENTROVA_PLATFORM_DISPLAY_H_

#include <string>

namespace platform {

// The environment variables the decision rests on; empty when unset.
struct DisplayEnvironment {
  std::string qt_platform = {};      // QT_QPA_PLATFORM
  std::string wayland_display = {};  // WAYLAND_DISPLAY
  std::string runtime_dir = {};      // XDG_RUNTIME_DIR
  std::string x_display = {};        // DISPLAY

  static DisplayEnvironment FromProcess();
};

// True when Qt's platform is given explicitly, or WAYLAND_DISPLAY names a
// socket that accepts a connection, or DISPLAY names an X server that
// accepts one (its local socket, or TCP for host:n).
bool DisplayReachable(const DisplayEnvironment& environment);

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_DISPLAY_H_
