/*
 * Compares a lone argument with the two option words and, on a match, prints the answer through
 * Print, which ends the process.
 */
#include "app/posix/HelpAndVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void Print(std::string_view program, const std::string& text) {
  // Closing stdout is part of the test because output is buffered: a full disk may show only at
  // that flush.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fclose(stdout) == 0) std::exit(0);
  const std::string line = std::string(program) + ": cannot write to standard output: " + std::strerror(errno) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::exit(kOutputNotWrittenStatus);
}

}  // namespace

void AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program, std::string_view usage) {
  if (argc != 2) return;
  if (std::strcmp(argv[1], "--help") == 0) Print(program, std::string(usage));
  if (std::strcmp(argv[1], "--version") == 0) Print(program, std::string(program) + " " ZENTROVA_VERSION "\n");
}
