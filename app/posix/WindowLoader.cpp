// On Linux the window lives in a module of its own beside the executable,
// loaded only when the window is about to be shown, so that a batch check
// never loads the window toolkit.

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "../../platform/Platform.h"
#include "../../platform/posix/Utf8.h"
#include "../Frm1.h"

namespace {

constexpr char kWindowModule[] = "zentrova_window.so";
constexpr char kWindowEntry[] = "ZentrovaRunWindow";

}  // namespace

int ShowMainWindow() {
  const std::string path =
      platform::posix::ToUtf8(platform::FileInFolder(platform::ProgramFolder(), L"")) + kWindowModule;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "zentrova: cannot load the window: %s\n", ::dlerror());
    return 1;
  }
  auto* run = reinterpret_cast<int (*)()>(::dlsym(module, kWindowEntry));
  if (run == nullptr) {
    std::fprintf(stderr, "zentrova: %s has no %s\n", path.c_str(), kWindowEntry);
    return 1;
  }
  return run();
}
