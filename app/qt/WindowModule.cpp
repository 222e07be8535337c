// The window module's entry points, the only symbols it exports. The
// program loads the module only when it is about to show something on
// screen, so that a batch check never loads the window toolkit. The module
// carries its own copy of the checker's state; the program's copy is not
// used once the window runs.

#include <QApplication>

#include "../../platform/Platform.h"
#include "Frm1Qt.h"
#include "MessageBoxQt.h"

#define ZENTROVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// QApplication keeps references to these for its whole life. The window
// takes no arguments: its command line is empty by definition.
int g_argc = 1;
char g_program_name[] = "zentrova";
char* g_argv[] = {g_program_name, nullptr};

}  // namespace

// Shows the main window and runs it until the user closes it; every message
// of the checker appears as a message box meanwhile. Returns the process's
// exit status.
ZENTROVA_EXPORT int ZentrovaRunWindow() {
  QApplication application(g_argc, g_argv);
  platform::SetMessageHandler(&ShowCriticalMessageBox);
  Frm1Qt window;
  window.show();
  return QApplication::exec();
}

// Shows one critical message box and waits for it to be closed.
ZENTROVA_EXPORT void ZentrovaShowMessage(const wchar_t* title, const wchar_t* text) {
  QApplication application(g_argc, g_argv);
  ShowCriticalMessageBox(title, text);
}
