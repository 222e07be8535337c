/*
 * Reaches the window program in two ways: ReplaceWithWindowProgram gives up this process to it,
 * while ShowCriticalMessage starts it as a separate program for one box and falls back to the
 * wrapped env.
 */
#include "app/posix/WindowProgram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/Texts.h"
#include "platform/Process.h"

namespace {

constexpr wchar_t kWindowProgram[] = L"zentrova-window";

// Throws when the program's folder cannot be found; both callers catch that.
std::string WindowProgramPath() {
  return platform::SystemBytes(platform::FileInFolder(platform::ProgramFolder(), kWindowProgram));
}

// Tests only that a variable is set, even to an empty value, not that the display answers.
bool DisplayNamed() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

// Starts the window program for one message box and waits for it. True
// when it showed the box and ended well; a display that is named but
// cannot be reached ends it otherwise.
bool ShowInWindowProgram(const std::wstring& title, const std::wstring& text) {
  std::string path;
  try {
    path = WindowProgramPath();
  } catch (const std::exception&) {
    // The batch check reports a missing program folder through this very path, so the failure must
    // become false for the message to reach the wrapped env.
    return false;
  }
  return platform::RunProgram(
      path, {texts::kCriticalMessageArgument, platform::SystemBytes(title), platform::SystemBytes(text)});
}

}  // namespace

void ReplaceWithWindowProgram() {
  std::string line;
  if (!kWindowBuilt) {
    std::fputs(
        "zentrova: this build has no window (configured with -DZENTROVA_WINDOW=OFF); check a table without one: "
        "zentrova check PATH\n",
        stderr);
    std::exit(1);
  }
  try {
    const std::string path = WindowProgramPath();
    // On success this call does not return, so the lines after it run only on failure.
    const std::error_code error = platform::ReplaceProcess(path);
    line = "zentrova: cannot start the window program " + path + ": " + error.message() + "\n";
  } catch (const std::exception& error) {
    line = std::string("zentrova: cannot start the window program: cannot find the program's own folder: ") +
           error.what() + "\n";
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::exit(1);
}

void WindowProgramMessages::ShowCriticalMessage(const std::wstring& title, const std::wstring& text) {
  if (kWindowBuilt && DisplayNamed() && ShowInWindowProgram(title, text)) return;
  Target().ShowCriticalMessage(title, text);
}
