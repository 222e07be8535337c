// The file dialog on Windows.

#ifndef ZENTROVA_APP_WIN32_MDLDLGWIN32_H_
#define ZENTROVA_APP_WIN32_MDLDLGWIN32_H_

#include <string>

#include "app/MdlDlg.h"

class MdlDlgWin32 final : public MdlDlg {
 public:
  std::wstring ShowOpenDialog(const std::wstring& InitialFolder) override;
};

#endif  // ZENTROVA_APP_WIN32_MDLDLGWIN32_H_
