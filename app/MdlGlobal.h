// The checker's start-up, its unattended batch check with the flag file,
// and the interactive check behind the main window's buttons. Toolkit-free:
// the window is reached through Frm1 and the file dialog through MdlDlg.

#ifndef ZENTROVA_APP_MDLGLOBAL_H_
#define ZENTROVA_APP_MDLGLOBAL_H_

#include <memory>
#include <string>

#include "KVDBF.h"

namespace MdlGlobal {

// The command line as received at start-up, trimmed of spaces.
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
// "0" into the flag file and ends the process.
[[noreturn]] void RunBatchCheck();

// Write "1" or "0" at offset 0 of the flag file beside the executable,
// keeping its other bytes. A "1" that cannot be written becomes an attempt
// to write "0"; a "0" that cannot be written shows a message box.
void WriteFlagOk();
void WriteFlagFail();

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
