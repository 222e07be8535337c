// The program on Windows: with a command line it checks a table unattended
// and ends inside InitFromCommandLine; without one it shows the window.

#include "app/Frm1.h"
#include "app/MdlGlobal.h"
#include "platform/win32/Win32Hardening.h"

int main() {
  platform::win32::HardenProcess();
  MdlGlobal::InitFromCommandLine();
  return ShowMainWindow();
}
