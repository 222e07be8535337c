// The program's load configuration, which the Windows loader reads before
// the program runs. Its one setting: the libraries the program imports,
// and those they import in turn, are searched for in the system folder
// only (DependentLoadFlags), so a file planted beside the program under a
// system library's name is never loaded. The linker does not point the
// executable's load configuration entry at it; cmake/pe-load-config.py
// does, after linking.

#include "platform/win32/Win32.h"

namespace {

// Every other field keeps the system's defaults; the SafeSEH table stays
// absent, as without the record.
constexpr IMAGE_LOAD_CONFIG_DIRECTORY32 LoadConfig() {
  IMAGE_LOAD_CONFIG_DIRECTORY32 config{};
  config.Size = sizeof(config);
  // DependentLoadFlags, the name later versions of the record give it.
  config.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;
  return config;
}

}  // namespace

// Found by this name.
extern "C" constinit const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = LoadConfig();
