// The platform's own env on Linux: its files, the date from the local time
// zone, and messages on standard error.

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/Env.h"
#include "platform/posix/PosixFiles.h"
#include "platform/posix/Utf8.h"

namespace platform {
namespace {

class PosixEnv final : public Env {
 public:
  std::unique_ptr<File> Open(const std::wstring& path, OpenMode mode) override { return posix::OpenFile(path, mode); }

  bool IsNormalFile(const std::wstring& path) override { return posix::IsNormalFile(path); }

  Date LocalDate() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) override {
    WriteErrorLine(MessageLine(title, text));
  }
};

}  // namespace

void WriteErrorLine(const std::wstring& line) {
  const std::string bytes = posix::ToUtf8(line) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

Env& NativeEnv() {
  static PosixEnv env;
  return env;
}

}  // namespace platform
