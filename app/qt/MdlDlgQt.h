// The file dialog on Linux.

#ifndef ZENTROVA_APP_QT_MDLDLGQT_H_
#define ZENTROVA_APP_QT_MDLDLGQT_H_

#include <string>

#include "MdlDlg.h"

// Registers itself as MdlDlg::Current from construction to destruction;
// only one may exist at a time.
class MdlDlgQt final : public MdlDlg {
 public:
  MdlDlgQt() { Current = this; }
  ~MdlDlgQt() override { Current = nullptr; }
  MdlDlgQt(const MdlDlgQt&) = delete;
  MdlDlgQt& operator=(const MdlDlgQt&) = delete;

  std::wstring ShowOpenDialog(const std::wstring& InitialFolder) override;
};

#endif  // ZENTROVA_APP_QT_MDLDLGQT_H_
