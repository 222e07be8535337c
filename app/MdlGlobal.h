// The checker's start-up, its unattended batch check with the flag file,
// and the interactive check behind the main window's buttons. Toolkit-free:
// the window is reached through Frm1 and the file dialog through MdlDlg.

#ifndef ZENTROVA_APP_MDLGLOBAL_H_
#define ZENTROVA_APP_MDLGLOBAL_H_

#include <memory>
#include <string>
#include <vector>

#include "KVDBF.h"

namespace MdlGlobal {

// The exit status of a batch check whose flag could not be written, or
// which found no folder to write it in: the flag on disk is then not this
// check's answer. A check that wrote its flag ends with status 0.
inline constexpr int kFlagNotWrittenStatus = 1;

// The arguments as received at start-up (platform::CommandLineArguments).
extern std::vector<std::wstring> CommandLineArguments;

// The command line as received at start-up: the arguments joined with
// single spaces, trimmed of spaces.
extern std::wstring CommandLineText;

// The path of the table of the current check.
extern std::wstring TablePath;

// The table object of the check in progress, or none. An error during an
// interactive check leaves the object here until the next check.
extern std::unique_ptr<KVDBF> Table;

// Reads the command line; when there is one, runs the batch check, which
// ends the process. Returns only when the window is to be shown.
void InitFromCommandLine();

// Checks the table named by the command line's second word, writes "1" or
// "0" into the flag file and ends the process: with status 0 once the flag
// is written, else with kFlagNotWrittenStatus. With two or more arguments
// the second is that word, whole; with fewer (always on Windows),
// CommandLineText is split at every single space. When the program's folder cannot be found it checks
// nothing and writes nothing: it says so (as a message, see WriteFlagFail)
// and ends.
[[noreturn]] void RunBatchCheck();

// Write "1" or "0" at offset 0 of the flag file beside the executable,
// keeping its other bytes, and return whether a flag was written. A "1"
// that cannot be written becomes an attempt to write "0"; a "0" that
// cannot be written is reported as a message box (where nobody can see one,
// on standard error, and on Windows in the event log too).
bool WriteFlagOk();
bool WriteFlagFail();

// True when a file or directory exists at Path.
bool FileExists(const std::wstring& Path);

// Puts the table chosen in the file dialog into the path box; "" when the
// dialog is cancelled.
void BrowseForTable();

// Opens the table named in the path box and lists its structure in the
// report box, or says in a message box why it cannot.
void ShowTableInfo();

}  // namespace MdlGlobal

#endif  // ZENTROVA_APP_MDLGLOBAL_H_
