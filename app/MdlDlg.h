// The system's file dialog for choosing a table to open, as the check
// procedures see it. Each front (Qt on Linux, Win32 on Windows) has one
// dialog class that implements it; its main window holds one, which is
// MdlDlg::Current while the window exists.

#ifndef ZENTROVA_APP_MDLDLG_H_
#define ZENTROVA_APP_MDLDLG_H_

#include <string>

// A dialog is MdlDlg::Current from its construction to its destruction;
// only one may exist at a time.
class MdlDlg {
 public:
  virtual ~MdlDlg() { Current = nullptr; }
  MdlDlg(const MdlDlg&) = delete;
  MdlDlg& operator=(const MdlDlg&) = delete;

  // Shows the dialog "Open..." with the one filter "DBF Files " (*.dbf),
  // starting in InitialFolder. Returns the chosen file's full path, or ""
  // when the user cancels.
  virtual std::wstring ShowOpenDialog(const std::wstring& InitialFolder) = 0;

  // The dialog of the window that is showing, or nullptr.
  static MdlDlg* Current;

 protected:
  MdlDlg() { Current = this; }
};

#endif  // ZENTROVA_APP_MDLDLG_H_
