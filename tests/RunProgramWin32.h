// Windows only: runs a program with a command line written out in full.

#ifndef ZENTROVA_TESTS_RUNPROGRAMWIN32_H_
#define ZENTROVA_TESTS_RUNPROGRAMWIN32_H_

#include <filesystem>
#include <string>

#include "RunProgram.h"

namespace testing_support {

// Runs program with command_line exactly as the program will read it back
// from GetCommandLineW, its own name included, and returns its exit code
// and what it wrote to standard error and standard output.
ProgramResult RunCommandLine(const std::filesystem::path& program, std::wstring command_line);

}  // namespace testing_support

#endif  // ZENTROVA_TESTS_RUNPROGRAMWIN32_H_
