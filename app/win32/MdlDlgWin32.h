// The file dialog on Windows.

#ifndef ZENTROVA_APP_WIN32_MDLDLGWIN32_H_
#define ZENTROVA_APP_WIN32_MDLDLGWIN32_H_

#include <string>

#include "MdlDlg.h"

// Registers itself as MdlDlg::Current from construction to destruction;
// only one may exist at a time.
class MdlDlgWin32 final : public MdlDlg {
 public:
  MdlDlgWin32() { Current = this; }
  ~MdlDlgWin32() override { Current = nullptr; }
  MdlDlgWin32(const MdlDlgWin32&) = delete;
  MdlDlgWin32& operator=(const MdlDlgWin32&) = delete;

  std::wstring ShowOpenDialog(const std::wstring& InitialFolder) override;
};

#endif  // ZENTROVA_APP_WIN32_MDLDLGWIN32_H_
