// The program's services on Windows: the command line and the executable's
// path from the system.

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "platform/Process.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Files.h"
// After <windows.h>:
#include <shlwapi.h>

namespace platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> CommandLineArguments() {
  const wchar_t* p = ::GetCommandLineW();
  // The program's name is the first token: up to the closing quotation
  // mark when it starts with one (no escapes), else up to the first blank.
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && !IsBlank(*p)) ++p;
  }
  while (IsBlank(*p)) ++p;
  return {p};
}

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw win32::WindowsError("cannot find the program's own file", ::GetLastError());
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) {
    throw win32::WindowsError("the program's own file names no folder", ERROR_BAD_PATHNAME);
  }
  // A drive's root keeps its backslash: "C:\".
  return path.substr(0, separator == 2 && path[1] == L':' ? 3 : separator);
}

std::wstring FileInFolder(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L"\\" + name;
}

bool PathExists(const std::wstring& path) { return win32::NamesAFile(path) && ::PathFileExistsW(path.c_str()) != 0; }

std::wstring FileName(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path SystemPath(const std::wstring& name) { return {name}; }

std::string NameBytes(std::wstring_view name) {
  if (name.empty()) return {};
  const auto size = static_cast<int>(name.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(std::max(length, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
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
  const std::u8string bytes = std::filesystem::path(message).u8string();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

bool StandardOutputIsOnThatTerminal() {
  // A process has one console at most: two handles on consoles are on the
  // same one.
  const auto on_console = [](DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
  };
  return on_console(STD_OUTPUT_HANDLE) && on_console(STD_ERROR_HANDLE);
}

void KeepStandardOutputBytes() { ::_setmode(::_fileno(stdout), _O_BINARY); }

void EndProcess(int Status) { ::ExitProcess(static_cast<UINT>(Status)); }

}  // namespace platform
