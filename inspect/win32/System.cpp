// The inspection's system services on Windows: folders listed by the
// standard library, a list of paths read with ReadFile, the system's
// messages taken wide, and standard output written with WriteFile, or with
// WriteConsoleW to a console.

#include "inspect/System.h"

#include <algorithm>

#include "inspect/Findings.h"
#include "platform/win32/Win32.h"

namespace inspect {
namespace {

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// Reads handle to its end into bytes; the end of a pipe is the end too.
std::error_code ReadAll(HANDLE handle, std::string& bytes) {
  std::string buffer(size_t{64} << 10, '\0');
  for (;;) {
    DWORD read = 0;
    if (::ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) == 0) {
      return ::GetLastError() == ERROR_BROKEN_PIPE ? std::error_code{} : LastError();
    }
    if (read == 0) return {};
    bytes.append(buffer.data(), read);
  }
}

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

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    FolderEntry found;
    found.Name = it->path().filename().native();
    const std::filesystem::file_status status = it->symlink_status(found.Error);
    found.IsDirectory = !found.Error && std::filesystem::is_directory(status);
    found.IsNormalFile = !found.Error && std::filesystem::is_regular_file(status);
    entries.push_back(std::move(found));
  }
  return error;
}

std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  const std::error_code error = ReadAll(handle, bytes);
  ::CloseHandle(handle);
  return error;
}

std::error_code ReadStandardInput(std::string& bytes) {
  const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return {ERROR_INVALID_HANDLE, std::system_category()};
  return ReadAll(handle, bytes);
}

void OwnFileTable() {}

std::string SystemMessage(const std::error_code& error) {
  if (error.category() != std::system_category()) return error.message();
  wchar_t* text = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error.value());
  ::LocalFree(text);
  // The system ends its messages with a line break.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return Utf8(message);
}

std::unique_ptr<Output> StandardOutput() { return std::make_unique<Win32Output>(); }

}  // namespace inspect
