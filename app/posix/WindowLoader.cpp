// On Linux the window and the message boxes live in a module of their own
// beside the executable, loaded only when something is to be shown on
// screen, so that a batch check never loads the window toolkit.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../platform/Platform.h"
#include "../../platform/posix/Utf8.h"
#include "../Frm1.h"

namespace {

constexpr char kWindowModule[] = "zentrova_window.so";
constexpr char kWindowEntry[] = "ZentrovaRunWindow";
constexpr char kMessageEntry[] = "ZentrovaShowMessage";

std::string WindowModulePath() {
  return platform::posix::ToUtf8(platform::FileInFolder(platform::ProgramFolder(), L"")) + kWindowModule;
}

// The entry point of the window module, or nullptr with error set to why
// not.
void* WindowModuleEntry(const char* name, std::string& error) {
  const std::string path = WindowModulePath();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = std::string("cannot load the window: ") + ::dlerror();
    return nullptr;
  }
  void* entry = ::dlsym(module, name);
  if (entry == nullptr) error = path + " has no " + name;
  return entry;
}

bool DisplayAvailable() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

// Shows the message box from a child process, so that a display that is
// named but cannot be reached (the toolkit then aborts) ends only the
// child. True when the box was shown and closed.
bool ShowMessageBoxInChild(const std::wstring& title, const std::wstring& text) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::string error;
    void* entry = WindowModuleEntry(kMessageEntry, error);
    if (entry == nullptr) ::_exit(1);
    reinterpret_cast<void (*)(const wchar_t*, const wchar_t*)>(entry)(title.c_str(), text.c_str());
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The batch check's messages: a message box when a display is there and
// the window module can show it, standard error otherwise.
void ShowMessage(const std::wstring& title, const std::wstring& text) {
  if (DisplayAvailable() && ShowMessageBoxInChild(title, text)) return;
  platform::ShowNativeCriticalMessage(title, text);
}

// Set before main runs, so that the messages of the batch check, which runs
// before any window exists, are routed too.
[[maybe_unused]] const bool g_messages_routed = (platform::SetMessageHandler(&ShowMessage), true);

}  // namespace

int ShowMainWindow() {
  std::string error;
  void* entry = WindowModuleEntry(kWindowEntry, error);
  if (entry == nullptr) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 1;
  }
  return reinterpret_cast<int (*)()>(entry)();
}
