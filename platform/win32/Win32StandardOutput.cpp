// Standard output on Windows, written with WriteFile, or with
// WriteConsoleW to a console.

#include <algorithm>

#include "platform/StandardOutput.h"
#include "platform/win32/Win32.h"

namespace platform {
namespace {

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

class Win32Output final : public Output {
 public:
  Win32Output() : handle_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    console_ = handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr && ::GetConsoleMode(handle_, &mode) != 0;
  }

 protected:
  std::error_code Put(std::string_view bytes) override {
    if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) return {ERROR_INVALID_HANDLE, std::system_category()};
    return console_ ? PutConsole(bytes) : PutFile(bytes);
  }

  std::error_code End() override { return console_ || ::CloseHandle(handle_) != 0 ? std::error_code{} : LastError(); }

 private:
  std::error_code PutFile(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto count = static_cast<DWORD>(std::min<size_t>(bytes.size(), size_t{1} << 30));
      if (::WriteFile(handle_, bytes.data(), count, &written, nullptr) == 0) return LastError();
      // A write that takes nothing would otherwise be retried for ever.
      if (written == 0) return {ERROR_WRITE_FAULT, std::system_category()};
      bytes.remove_prefix(written);
    }
    return {};
  }

  // A console shows UTF-16; the reports are UTF-8 and each piece ends
  // with a whole report, so no character is split.
  std::error_code PutConsole(std::string_view bytes) {
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(bytes.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), size);
    if (length <= 0 && size > 0) return LastError();
    const wchar_t* p = wide.data();
    auto left = static_cast<DWORD>(length);
    while (left > 0) {
      DWORD written = 0;
      if (::WriteConsoleW(handle_, p, std::min<DWORD>(left, 8192), &written, nullptr) == 0) return LastError();
      if (written == 0) return {ERROR_WRITE_FAULT, std::system_category()};
      p += written;
      left -= written;
    }
    return {};
  }

  HANDLE handle_;
  bool console_ = false;
};

}  // namespace

std::unique_ptr<Output> StandardOutput() { return std::make_unique<Win32Output>(); }

}  // namespace platform
