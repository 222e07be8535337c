// The program's entry on Linux: the arguments are bytes, taken as they are.

#include "inspect/Cli.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
  return inspect::RunInspect(std::vector<std::string>(argv, argv + argc), platform::StandardErrorIsTerminal(),
                             platform::StandardOutputIsOnThatTerminal());
}
