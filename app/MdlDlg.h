// The system's file dialog for choosing a table to open.

#ifndef ZENTROVA_APP_MDLDLG_H_
#define ZENTROVA_APP_MDLDLG_H_

#include <string>

namespace MdlDlg {

// Shows the dialog "Open..." with the one filter "DBF Files " (*.dbf),
// starting in InitialFolder. Returns the chosen file's full path, or ""
// when the user cancels.
std::wstring ShowOpenDialog(const std::wstring& InitialFolder);

}  // namespace MdlDlg

#endif  // ZENTROVA_APP_MDLDLG_H_
