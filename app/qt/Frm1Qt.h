// The main window on Linux: a fixed Qt window whose controls sit where the
// window's layout in twips puts them, scaled to the screen's real DPI.

#ifndef ZENTROVA_APP_QT_FRM1QT_H_
#define ZENTROVA_APP_QT_FRM1QT_H_

#include <QWidget>

#include "app/Frm1.h"
#include "app/Frm1Layout.h"
#include "app/qt/MdlDlgQt.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Registers itself as Frm1::Current, and its file dialog as
// MdlDlg::Current, from construction to destruction; only one may exist at
// a time. The controls carry their names as objectName:
// TxtFile, CmdBrowse, Cmdcheck, TxtIhfo.
class Frm1Qt final : public QWidget, public Frm1 {
  Q_OBJECT

 public:
  Frm1Qt();
  ~Frm1Qt() override;

  std::wstring TxtFileText() const override;
  void SetTxtFileText(const std::wstring& Text) override;
  void SetTxtIhfoText(const std::wstring& Text) override;

 private slots:
  void CmdBrowseClick();
  void CmdcheckClick();

 private:
  // A length in twips as pixels at the screen's logical DPI.
  int TwipsX(int twips) const;
  int TwipsY(int twips) const;
  QRect TwipsRect(const layout::TwipsRect& box) const;

  QLineEdit* TxtFile;
  QPushButton* CmdBrowse;
  QPushButton* Cmdcheck;
  QPlainTextEdit* TxtIhfo;
  MdlDlgQt Dialog;
};

#endif  // ZENTROVA_APP_QT_FRM1QT_H_
