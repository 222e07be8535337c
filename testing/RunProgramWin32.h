// Windows only: runs a program with a command line written out in full.

#ifndef ZENTROVA_TESTING_RUNPROGRAMWIN32_H_
#define ZENTROVA_TESTING_RUNPROGRAMWIN32_H_

#include <filesystem>
#include <functional>
#include <string>

#include "platform/win32/Win32.h"
#include "testing/RunProgram.h"

namespace testing_support {

// Runs program with command_line exactly as the program will read it back
// from GetCommandLineW, its own name included, and returns its exit code
// and what it wrote to standard error and standard output.
ProgramResult RunCommandLine(const std::filesystem::path& program, std::wstring command_line);

// How RunCommandLineWith runs the program.
struct RunOptions {
  // The window station and desktop to start it on ("station\\desktop");
  // empty for the caller's own.
  std::wstring desktop = {};
  // Called with the child's process id every 50 ms while it runs.
  std::function<void(DWORD)> while_running = {};
  // A child still running after this many milliseconds is ended, and its
  // exit code counts as -1.
  DWORD timeout_ms = 60000;
};

// RunCommandLine with options.
ProgramResult RunCommandLineWith(const std::filesystem::path& program, std::wstring command_line,
                                 const RunOptions& options);

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_RUNPROGRAMWIN32_H_
