#include "app/qt/Frm1Qt.h"

#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/MdlGlobal.h"
#include "app/Texts.h"

Frm1Qt::Frm1Qt()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      TxtFile(new QLineEdit(this)),
      CmdBrowse(new QPushButton(QString::fromWCharArray(texts::kBrowseCaption), this)),
      Cmdcheck(new QPushButton(QString::fromWCharArray(texts::kStartCaption), this)),
      TxtIhfo(new QPlainTextEdit(this)) {
  setObjectName("Frm1");
  setWindowTitle(QString::fromWCharArray(texts::kWindowCaption));
  setWindowIcon(QIcon(":/zentrova/zentrova.png"));
  setFixedSize(TwipsX(layout::kClientWidth), TwipsY(layout::kClientHeight));

  TxtFile->setObjectName("TxtFile");
  CmdBrowse->setObjectName("CmdBrowse");
  Cmdcheck->setObjectName("Cmdcheck");
  TxtIhfo->setObjectName("TxtIhfo");
  TxtFile->setGeometry(TwipsRect(layout::kTxtFile));
  CmdBrowse->setGeometry(TwipsRect(layout::kCmdBrowse));
  Cmdcheck->setGeometry(TwipsRect(layout::kCmdcheck));
  TxtIhfo->setGeometry(TwipsRect(layout::kTxtIhfo));
  TxtIhfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control from the report box too.
  TxtIhfo->setTabChangesFocus(true);

  setTabOrder(TxtFile, CmdBrowse);
  setTabOrder(CmdBrowse, Cmdcheck);
  setTabOrder(Cmdcheck, TxtIhfo);
  // Given to the path box now, the focus is there when the window opens.
  TxtFile->setFocus();

  connect(CmdBrowse, &QPushButton::clicked, this, &Frm1Qt::CmdBrowseClick);
  connect(Cmdcheck, &QPushButton::clicked, this, &Frm1Qt::CmdcheckClick);

  // Start is the window's default button: Enter in the path box runs the
  // check, as Enter on either button presses that button. (Qt gives a
  // default button its Enter key only inside a dialog.) The report box
  // keeps Enter for its own new lines.
  Cmdcheck->setDefault(true);
  CmdBrowse->setAutoDefault(true);
  connect(TxtFile, &QLineEdit::returnPressed, Cmdcheck, &QPushButton::click);

  // The frame is not known before the window is shown, so the client area
  // is what gets centred.
  if (const QScreen* screen = this->screen()) {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->geometry()));
  }

  Frm1::Current = this;
}

Frm1Qt::~Frm1Qt() { Frm1::Current = nullptr; }

std::wstring Frm1Qt::TxtFileText() const { return TxtFile->text().toStdWString(); }

void Frm1Qt::SetTxtFileText(const std::wstring& Text) { TxtFile->setText(QString::fromStdWString(Text)); }

void Frm1Qt::SetTxtIhfoText(const std::wstring& Text) { TxtIhfo->setPlainText(QString::fromStdWString(Text)); }

void Frm1Qt::CmdBrowseClick() { MdlGlobal::BrowseForTable(); }

void Frm1Qt::CmdcheckClick() { MdlGlobal::ShowTableInfo(); }

int Frm1Qt::TwipsX(int twips) const { return layout::TwipsToPixels(twips, logicalDpiX()); }

int Frm1Qt::TwipsY(int twips) const { return layout::TwipsToPixels(twips, logicalDpiY()); }

QRect Frm1Qt::TwipsRect(const layout::TwipsRect& box) const {
  return QRect(TwipsX(box.Left), TwipsY(box.Top), TwipsX(box.Width), TwipsY(box.Height));
}
