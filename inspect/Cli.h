// The command line of zentrova-inspect, parsed with CLI11; see
// doc/inspect.md.

#ifndef ZENTROVA_INSPECT_CLI_H_
#define ZENTROVA_INSPECT_CLI_H_

#include <string>
#include <vector>

namespace inspect {

// Exit status of a command line that cannot be parsed.
constexpr int kUsageError = 64;

// Exit status when the list of paths given with --files-from could not be
// read.
constexpr int kListError = 66;

// Exit status when the reports could not be written.
constexpr int kOutputError = 74;

// Exit status when memory ran short even for one table's report on one
// thread: a run to try again with more memory.
constexpr int kOutOfMemory = 75;

// Runs the program with args (UTF-8, the program's name first) and returns
// its exit status. The progress line is shown only when
// standard_error_is_terminal, and kept apart from the reports when they go
// to that terminal too (output_on_that_terminal).
int RunInspect(const std::vector<std::string>& args, bool standard_error_is_terminal, bool output_on_that_terminal);

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_CLI_H_
