/*
 * Shows a modal Qt error box, parentless when the program has no active window.
 */
#include "app/qt/MessageBoxQt.h"

#include <QApplication>
#include <QMessageBox>

void ShowCriticalMessageBox(const std::wstring& title, const std::wstring& text) {
  QMessageBox::critical(QApplication::activeWindow(), QString::fromStdWString(title), QString::fromStdWString(text),
                        QMessageBox::Ok);
}
