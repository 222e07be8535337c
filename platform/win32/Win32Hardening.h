// The defences a Windows program of this project sets up before anything
// else runs.

#ifndef ZENTROVA_PLATFORM_WIN32_WIN32HARDENING_H_
#define ZENTROVA_PLATFORM_WIN32_WIN32HARDENING_H_

namespace platform::win32 {

// Libraries loaded by name at run time come from the system folder only,
// never from the program's own folder or the working folder; and the
// system shows none of its own error boxes (no "No disk", no box for a
// file it cannot open): a failure reaches the program as an error code.
// Call it first in each program's entry. Never fails: on a system without
// the call for the library search, that search stays as it was.
void HardenProcess();

}  // namespace platform::win32

#endif  // ZENTROVA_PLATFORM_WIN32_WIN32HARDENING_H_
