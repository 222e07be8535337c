// The batch program on Linux: with a command line it checks a table
// unattended and ends inside InitFromCommandLine; without one it hands
// over to the window program beside it.

#include <csignal>

#include "MdlGlobal.h"
#include "WindowProgram.h"

int main() {
  // Under a file-size limit a write beyond it must fail with an error the
  // check turns into its "0", rather than end the process without a flag.
  std::signal(SIGXFSZ, SIG_IGN);
  WindowProgramMessages messages;
  MdlGlobal::InitFromCommandLine();
  ReplaceWithWindowProgram();
}
