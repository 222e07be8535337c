// The window program on Linux, which the batch program zentrova starts
// when it has no table to check.

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/Texts.h"
#include "app/posix/HelpAndVersion.h"
#include "app/qt/WindowProgramQt.h"
#include "platform/Display.h"

namespace {

// Within 80 columns, as zentrova's own.
constexpr char kUsage[] = R"(Usage: zentrova-window
  or:  zentrova-window [--help | --version]
The window of zentrova on Linux: zentrova starts it when it has no table to
check. Type a table's path or pick it with Browse, press Start, and it lists
the table's row count, column count and each column's name, type code and
size. Start zentrova rather than this program; zentrova also starts it for a
message box of its own (--critical-message TITLE TEXT). Without a display to
reach (DISPLAY and WAYLAND_DISPLAY unset or unreachable) it says so in one line
on standard error.

Options:
      --help     print this help and exit
      --version  print the version and exit

Exit status:
  0   the window was closed
  2   no display to show the window on, or arguments it does not take
  74  the help or the version could not be written
)";

}  // namespace

int main(int argc, char** argv) {
  // Asked for by hand, with or without a display.
  AnswerHelpOrVersion(argc, argv, "zentrova-window", kUsage);
  // Started by hand as well as by zentrova (which ignores it already): a
  // header write past a file-size limit must fail with an error the window
  // reports, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Without a display Qt would abort with words that send the user the
  // wrong way: asked first, here, where the toolkit starts. The batch
  // program needs no such check (and stays free of name lookups), and a
  // message box it asks for that cannot be shown ends quietly, so that the
  // batch program puts the message on standard error itself.
  if (!platform::DisplayReachable(platform::DisplayEnvironment::FromProcess())) {
    if (argc == 1) {
      std::fprintf(stderr, "%s\n", texts::kNoDisplayMessage);
    } else if (std::strcmp(argv[1], texts::kCriticalMessageArgument) != 0) {
      std::fputs(kUnknownArgumentsLine, stderr);
    }
    return texts::kNoDisplayStatus;
  }
  QApplication application(argc, argv);
  return RunWindowProgram(QApplication::arguments().mid(1));
}
