// The window program on Linux, which the batch program zentrova starts
// when it has no table to check.

#include <QApplication>
#include <csignal>
#include <cstdio>

#include "app/qt/DisplayCheck.h"
#include "app/qt/WindowProgramQt.h"

int main(int argc, char** argv) {
  // Started by hand as well as by zentrova (which ignores it already): a
  // header write past a file-size limit must fail with an error the window
  // reports, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Without a display Qt would abort with words that send the user the
  // wrong way: asked first, here, where the toolkit starts. The batch
  // program needs no such check (and stays free of name lookups), and a
  // message box it asks for that cannot be shown ends quietly, so that the
  // batch program puts the message on standard error itself.
  if (!DisplayReachable(DisplayEnvironment::FromProcess())) {
    if (argc == 1) std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    return kNoDisplayStatus;
  }
  QApplication application(argc, argv);
  return RunWindowProgram(QApplication::arguments().mid(1));
}
