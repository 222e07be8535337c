// How the batch program zentrova on Linux reaches the window program
// zentrova-window beside it, the one of the two that links the window
// toolkit.

#ifndef ZENTROVA_APP_POSIX_WINDOWPROGRAM_H_
#define ZENTROVA_APP_POSIX_WINDOWPROGRAM_H_

#include <string>

#include "platform/Env.h"

// True when the window program is built beside the batch program
// (configured with ZENTROVA_WINDOW).
inline constexpr bool kWindowBuilt = ZENTROVA_WINDOW_BUILT;

// Replaces this process with the window program beside it, without
// arguments. When that fails, the program's own folder cannot be found
// (no other folder is ever tried) or no window program is built, says so
// in one line on standard error and ends the process with exit status 1.
[[noreturn]] void ReplaceWithWindowProgram();

// The messages of the batch check: a message box shown by the window
// program, started for that box alone, when a display is named; on
// standard error (the env it wraps) when none is or no window program is
// built, when the window program
// fails to show the box (the display cannot be reached, say), or when the
// program's own folder cannot be found.
class WindowProgramMessages final : public platform::EnvWrapper {
 public:
  void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) override;
};

#endif  // ZENTROVA_APP_POSIX_WINDOWPROGRAM_H_
