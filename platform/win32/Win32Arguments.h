// The wide arguments a Windows program's wmain receives, as the UTF-8
// strings the tools' command lines take.

#ifndef ZENTROVA_PLATFORM_WIN32_WIN32ARGUMENTS_H_
#define ZENTROVA_PLATFORM_WIN32_WIN32ARGUMENTS_H_

#include <filesystem>
#include <string>
#include <vector>

namespace platform::win32 {

inline std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const std::u8string arg = std::filesystem::path(argv[i]).u8string();
    args.emplace_back(reinterpret_cast<const char*>(arg.data()), arg.size());
  }
  return args;
}

}  // namespace platform::win32

#endif  // ZENTROVA_PLATFORM_WIN32_WIN32ARGUMENTS_H_
