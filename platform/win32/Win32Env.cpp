// The platform's own env on Windows: its files, the local date, the
// system's message box.

#include <string>

#include "Platform.h"
#include "Win32.h"
#include "Win32Files.h"

namespace platform {
namespace {

class Win32Env final : public Env {
 public:
  std::unique_ptr<File> Open(const std::wstring& path, OpenMode mode) override { return win32::OpenFile(path, mode); }

  bool IsNormalFile(const std::wstring& path) override { return win32::IsNormalFile(path); }

  Date LocalDate() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return Date{now.wYear, now.wMonth, now.wDay};
  }

  void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) override {
    ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  }
};

}  // namespace

Env& NativeEnv() {
  static Win32Env env;
  return env;
}

}  // namespace platform
