// Message boxes on Linux.

#ifndef ZENTROVA_APP_QT_MESSAGEBOXQT_H_
#define ZENTROVA_APP_QT_MESSAGEBOXQT_H_

#include <string>

#include "platform/Env.h"

// Shows a modal message box with the critical icon, title, text and one OK
// button over the active window, and waits for it to be closed. Needs a
// QApplication.
void ShowCriticalMessageBox(const std::wstring& title, const std::wstring& text);

// Shows every message of the checker with ShowCriticalMessageBox while it
// exists.
class MessageBoxEnv final : public platform::EnvWrapper {
 public:
  void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) override {
    ShowCriticalMessageBox(title, text);
  }
};

#endif  // ZENTROVA_APP_QT_MESSAGEBOXQT_H_
