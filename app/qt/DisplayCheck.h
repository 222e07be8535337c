// Whether the window toolkit will find a display to show the window on,
// decided before any of it runs: without one Qt aborts with words that
// send the user the wrong way.

#ifndef ZENTROVA_APP_QT_DISPLAYCHECK_H_
#define ZENTROVA_APP_QT_DISPLAYCHECK_H_

#include <string>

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

// What the program says on standard error when there is no display, and
// the status it then exits with.
inline constexpr char kNoDisplayMessage[] =
    "zentrova: no display to show the window on (DISPLAY/WAYLAND_DISPLAY unset or unreachable); run it under "
    "xvfb-run, or check a table without a window: zentrova check PATH";
inline constexpr int kNoDisplayStatus = 2;

#endif  // ZENTROVA_APP_QT_DISPLAYCHECK_H_
