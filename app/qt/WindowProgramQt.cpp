/*
 * Chooses between the main window, one message box and refusal by the arguments.
 */
#include "app/qt/WindowProgramQt.h"

#include <QApplication>
#include <cstdio>

#include "app/Texts.h"
#include "app/qt/Frm1Qt.h"
#include "app/qt/MessageBoxQt.h"

int ShowMainWindow() {
  // Declared first, so it is destroyed after the window.
  MessageBoxEnv messages;
  Frm1Qt window;
  window.show();
  return QApplication::exec();
}

int RunWindowProgram(const QStringList& arguments) {
  if (arguments.isEmpty()) return ShowMainWindow();
  // Testing the size first keeps the indexes in range.
  if (arguments.size() == 3 && arguments[0] == QLatin1String(texts::kCriticalMessageArgument)) {
    ShowCriticalMessageBox(arguments[1].toStdWString(), arguments[2].toStdWString());
    return 0;
  }
  std::fputs(kUnknownArgumentsLine, stderr);
  return 2;
}
