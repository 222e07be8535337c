// The wide arguments a Windows program's wmain receives, as the UTF-8
// strings the tools' command lines take.

#ifndef ZENTROVA_PLATFORM_WIN32_WIN32ARGUMENTS_H_
#define ZENTROVA_PLATFORM_WIN32_WIN32ARGUMENTS_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform::win32 {

// The arguments in UTF-8, the program's name first; none for an argument
// that holds a UTF-16 surrogate without its pair (a name NTFS takes, which
// no UTF-8 text can hold), having said on standard error, after program's
// name, which argument it is (in UTF-8, that surrogate shown as \uXXXX).
inline std::optional<std::vector<std::string>> Utf8Arguments(int argc, wchar_t** argv, const char* program) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const std::wstring arg = argv[i];
    std::string utf8;
    std::string shown;
    bool unpaired = false;
    for (size_t at = 0; at < arg.size(); ++at) {
      auto c = static_cast<uint32_t>(arg[at]);
      const bool high = c >= 0xD800 && c < 0xDC00;
      const bool low = c >= 0xDC00 && c < 0xE000;
      if (high && at + 1 < arg.size() && arg[at + 1] >= 0xDC00 && arg[at + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(arg[++at]) - 0xDC00);
      } else if (high || low) {
        unpaired = true;
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        shown += escape;
        continue;
      }
      std::string character;
      if (c < 0x80) {
        character = {static_cast<char>(c)};
      } else if (c < 0x800) {
        character = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      } else if (c < 0x10000) {
        character = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
      } else {
        character = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
      }
      utf8 += character;
      shown += character;
    }
    if (unpaired) {
      std::fprintf(stderr,
                   "%s: the argument \"%s\" holds a UTF-16 surrogate without its pair, which no UTF-8 text can hold\n",
                   program, shown.c_str());
      return std::nullopt;
    }
    args.push_back(std::move(utf8));
  }
  return args;
}

}  // namespace platform::win32

#endif  // ZENTROVA_PLATFORM_WIN32_WIN32ARGUMENTS_H_
