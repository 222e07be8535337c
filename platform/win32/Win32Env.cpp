// The platform's own env on Windows: its files, the local date, the
// system's message box where a person can see it.

#include <string>

#include "platform/Env.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Files.h"

namespace platform {
namespace {

// True when the process's window station is the one shown to a person;
// services and tasks run without a logged-on user get one that is not.
bool WindowStationVisible() {
  const HWINSTA station = ::GetProcessWindowStation();
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  return station != nullptr && ::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed) != 0 &&
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

// The line as an error in the Application event log.
void ReportToEventLog(const std::wstring& line) {
  const HANDLE source = ::RegisterEventSourceW(nullptr, L"Zentrova");
  if (source == nullptr) return;
  const wchar_t* strings[] = {line.c_str()};
  ::ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
  ::DeregisterEventSource(source);
}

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
    if (WindowStationVisible()) {
      ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
      return;
    }
    const std::wstring line = MessageLine(title, text);
    WriteErrorLine(line);
    ReportToEventLog(line);
  }
};

}  // namespace

void WriteErrorLine(const std::wstring& line) {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::wstring with_end = line + L"\n";
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, with_end.data(), static_cast<int>(with_end.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, with_end.data(), static_cast<int>(with_end.size()), bytes.data(), size, nullptr,
                        nullptr);
  DWORD written = 0;
  ::WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

Env& NativeEnv() {
  static Win32Env env;
  return env;
}

}  // namespace platform
