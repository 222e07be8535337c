// The program's entry on Windows: the arguments come wide and go on in
// UTF-8; the reports leave as they are made, lines ending in "\n" alone.

#include <optional>
#include <string>
#include <vector>

#include "inspect/Cli.h"
#include "platform/Process.h"
#include "platform/win32/Win32Arguments.h"
#include "platform/win32/Win32Hardening.h"

int wmain(int argc, wchar_t** argv) {
  platform::win32::HardenProcess();
  const std::optional<std::vector<std::string>> args = platform::win32::Utf8Arguments(argc, argv, "zentrova-inspect");
  if (!args) return inspect::kUsageError;
  platform::KeepStandardOutputBytes();
  return inspect::RunInspect(*args, platform::StandardErrorIsTerminal(), platform::StandardOutputIsOnThatTerminal());
}
