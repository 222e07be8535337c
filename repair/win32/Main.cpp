// The program's entry on Windows: the arguments come wide and go on in
// UTF-8; the reports leave as they are made, lines ending in "\n" alone.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>

#include "platform/win32/Win32Hardening.h"
#include "repair/RepairCli.h"

int wmain(int argc, wchar_t** argv) {
  platform::win32::HardenProcess();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const std::u8string arg = std::filesystem::path(argv[i]).u8string();
    args.emplace_back(reinterpret_cast<const char*>(arg.data()), arg.size());
  }
  ::_setmode(::_fileno(stdout), _O_BINARY);
  return repair::RunRepair(args);
}
