// Message boxes on Linux.

#ifndef ZENTROVA_APP_QT_MESSAGEBOXQT_H_
#define ZENTROVA_APP_QT_MESSAGEBOXQT_H_

#include <string>

// Shows a modal message box with the critical icon, title, text and one OK
// button over the active window, and waits for it to be closed. Needs a
// QApplication; meant for platform::SetMessageHandler.
void ShowCriticalMessageBox(const std::wstring& title, const std::wstring& text);

#endif  // ZENTROVA_APP_QT_MESSAGEBOXQT_H_
