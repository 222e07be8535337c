// Runs a program as a child process and waits for it.

#ifndef ZENTROVA_TESTING_RUNPROGRAM_H_
#define ZENTROVA_TESTING_RUNPROGRAM_H_

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int exit_code;
  std::string standard_error;
  std::string standard_output = {};
};

// Runs program with args (program's name not included) and returns its exit
// code and what it wrote to standard error and standard output.
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_RUNPROGRAM_H_
