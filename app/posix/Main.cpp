// The batch program on Linux: with a command line it checks a table
// unattended and ends inside InitFromCommandLine; without one it hands
// over to the window program beside it. A command line that is exactly
// --help or --version is answered first, and checks nothing.

#include <csignal>

#include "app/MdlGlobal.h"
#include "app/posix/HelpAndVersion.h"
#include "app/posix/Usage.h"
#include "app/posix/WindowProgram.h"
#include "platform/posix/PosixProcess.h"

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "zentrova", Usage());
  platform::posix::KeepArguments(argc, argv);
  // Under a file-size limit a write beyond it must fail with an error the
  // check turns into its "0", rather than end the process without a flag;
  // a message to a standard error that is a closed pipe must fail the same
  // way, rather than end the process before its exit status.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  WindowProgramMessages messages;
  MdlGlobal::InitFromCommandLine();
  ReplaceWithWindowProgram();
}
