// The program's entry on Linux: the arguments are bytes, taken as they are.

#include <unistd.h>

#include "inspect/Cli.h"

int main(int argc, char** argv) {
  return inspect::RunInspect(std::vector<std::string>(argv, argv + argc), ::isatty(STDERR_FILENO) == 1);
}
