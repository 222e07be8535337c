// Process services on Linux: the command line and the executable come from
// /proc, the date from the local time zone, messages go to standard error.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "../Platform.h"
#include "Utf8.h"

namespace platform {

std::wstring CommandLineText() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The arguments are zero-terminated; the first is the program's name.
  const size_t first_end = all.find('\0');
  if (first_end == std::string::npos || first_end + 1 >= all.size()) return L"";
  std::string args = all.substr(first_end + 1);
  if (!args.empty() && args.back() == '\0') args.pop_back();
  for (char& c : args) {
    if (c == '\0') c = ' ';
  }
  return posix::FromUtf8(args);
}

std::wstring ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return L".";
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return posix::FromUtf8(slash == 0 ? "/" : path.substr(0, slash));
}

std::wstring FileInFolder(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'/') return folder + name;
  return folder + L"/" + name;
}

Date LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void EndProcess() { std::exit(0); }

void ShowNativeCriticalMessage(const std::wstring& title, const std::wstring& text) {
  // A carriage return breaks a message box's line; on a terminal it would
  // overwrite the line instead.
  std::string body = posix::ToUtf8(text);
  for (char& c : body) {
    if (c == '\r') c = '\n';
  }
  const std::string line = posix::ToUtf8(title) + ": " + body + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
