// The file dialog on Linux.

#ifndef ZENTROVA_APP_QT_MDLDLGQT_H_
#define ZENTROVA_APP_QT_MDLDLGQT_H_

#include <string>

#include "app/MdlDlg.h"

class MdlDlgQt final : public MdlDlg {
 public:
  std::wstring ShowOpenDialog(const std::wstring& InitialFolder) override;
};

#endif  // ZENTROVA_APP_QT_MDLDLGQT_H_
