// The main window as the check procedures see it. Each front (Qt on
// Linux, Win32 on Windows) has one window class that implements it and
// registers itself as Frm1::Current while it exists.

#ifndef ZENTROVA_APP_FRM1_H_
#define ZENTROVA_APP_FRM1_H_

#include <string>

class Frm1 {
 public:
  virtual ~Frm1() = default;

  // The text of the path box TxtFile.
  virtual std::wstring TxtFileText() const = 0;
  virtual void SetTxtFileText(const std::wstring& Text) = 0;

  // Replaces the text of the report box TxtIhfo.
  virtual void SetTxtIhfoText(const std::wstring& Text) = 0;

  // The window that is showing, or nullptr.
  static Frm1* Current;
};

// Shows the main window and runs it until the user closes it. Returns the
// process's exit status. Each front defines it for its own program; the
// check procedures never call it.
int ShowMainWindow();

#endif  // ZENTROVA_APP_FRM1_H_
