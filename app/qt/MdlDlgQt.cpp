// The file dialog on Linux: Qt's own dialog rather than the desktop's, so
// that it looks and behaves the same everywhere the program runs.

#include "app/qt/MdlDlgQt.h"

#include <QFileDialog>
#include <QStringList>

#include "app/Texts.h"

std::wstring MdlDlgQt::ShowOpenDialog(const std::wstring& InitialFolder) {
  // Qt writes a filter as its name followed by its patterns in brackets.
  const QString filter =
      QString::fromWCharArray(texts::kDbfFilterName) + "(" + QString::fromWCharArray(texts::kDbfFilterPattern) + ")";
  QFileDialog dialog(nullptr, QString::fromWCharArray(texts::kOpenDialogTitle), QString::fromStdWString(InitialFolder),
                     filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted) return L"";
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? L"" : chosen.front().toStdWString();
}
