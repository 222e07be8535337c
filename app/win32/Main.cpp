// The program on Windows: with a command line it checks a table unattended
// and ends inside InitFromCommandLine; without one it shows the window.

#include "Frm1.h"
#include "MdlGlobal.h"
#include "win32/Win32Hardening.h"

int main() {
  platform::win32::HardenProcess();
  MdlGlobal::InitFromCommandLine();
  return ShowMainWindow();
}
