// The window program zentrova-window: the main window, or one message box
// for the batch program beside it.

#ifndef ZENTROVA_APP_QT_WINDOWPROGRAMQT_H_
#define ZENTROVA_APP_QT_WINDOWPROGRAMQT_H_

#include <QStringList>

// Runs the window program with its arguments after the program's name
// (Qt's own taken out), in a QApplication that already exists:
//   (none)                            the main window, until it is closed;
//   --critical-message TITLE TEXT     that message box, until it is closed.
// Anything else is refused with a line on standard error. Returns the
// process's exit status: 0 once the window or the box was closed, 2 for
// arguments it refuses.
int RunWindowProgram(const QStringList& arguments);

// What the window program says of arguments it refuses.
inline constexpr char kUnknownArgumentsLine[] =
    "zentrova-window: unknown arguments; start zentrova instead (zentrova-window --help)\n";

#endif  // ZENTROVA_APP_QT_WINDOWPROGRAMQT_H_
