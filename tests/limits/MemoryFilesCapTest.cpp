// The size cap of the fuzz targets' env of files in memory against a real
// file-size limit: a write that would end past it writes the part below it
// and fails with EFBIG, a length past it fails the same way and changes
// nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <system_error>

#include "platform/Env.h"
#include "testing/MemoryFilesEnv.h"
#include "testing/TestSupport.h"

namespace {

using platform::Env;
using platform::OpenMode;
using testing_support::TempDir;
using testing_support::Wide;

constexpr uint64_t kCap = 8;

struct CapCase {
  const char* name;
  // One call on a file that holds "abc"; false when the call refuses.
  std::function<bool(Env& env, platform::File& file, const std::wstring& path)> call;
  const char* outcome;  // "done", "refused" or "too large"
  std::string content;  // the file afterwards
};

bool Write(platform::File& file, uint64_t offset, const std::string& bytes) {
  file.WriteAt(offset, bytes.data(), bytes.size());
  return true;
}

bool Truncate(platform::File& file, uint64_t length) {
  file.Truncate(length);
  return true;
}

const CapCase kCases[] = {
    {"a write ending below the cap", [](Env&, platform::File& f, auto&) { return Write(f, 3, "de"); }, "done", "abcde"},
    {"a write ending at the cap", [](Env&, platform::File& f, auto&) { return Write(f, 3, "defgh"); }, "done",
     "abcdefgh"},
    {"a write crossing the cap", [](Env&, platform::File& f, auto&) { return Write(f, 3, "defghij"); }, "too large",
     "abcdefgh"},
    {"a write starting at the cap", [](Env&, platform::File& f, auto&) { return Write(f, kCap, "i"); }, "too large",
     "abc"},
    {"a write starting far beyond it", [](Env&, platform::File& f, auto&) { return Write(f, uint64_t{1} << 40, "z"); },
     "too large", "abc"},
    {"a write below the cap over held bytes", [](Env&, platform::File& f, auto&) { return Write(f, 0, "AB"); }, "done",
     "ABc"},
    {"a length at the cap", [](Env&, platform::File& f, auto&) { return Truncate(f, kCap); }, "done",
     std::string("abc") + std::string(kCap - 3, '\0')},
    {"a length past the cap", [](Env&, platform::File& f, auto&) { return Truncate(f, kCap + 1); }, "too large", "abc"},
};

// What the call did and the file's content afterwards.
std::string Outcome(Env& env, const std::wstring& path, const CapCase& c) {
  env.Open(path, OpenMode::kCreate)->WriteAt(0, "abc", 3);
  const auto file = env.Open(path, OpenMode::kExisting);
  std::string outcome;
  try {
    outcome = c.call(env, *file, path) ? "done" : "refused";
  } catch (const std::system_error& e) {
    outcome = e.code() == std::errc::file_too_large ? "too large" : e.what();
  }
  std::string content(2 * kCap, '\0');
  content.resize(file->ReadAt(0, content.data(), content.size()));
  return outcome + " [" + content + "]";
}

// Outcome on the platform's own files in a child process whose files may
// not pass the cap.
std::string OutcomeUnderLimit(const std::wstring& path, const CapCase& c) {
  int fds[2];
  if (::pipe(fds) != 0) return "cannot make a pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kCap, kCap};
    const std::string result =
        ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? Outcome(platform::NativeEnv(), path, c) : "setrlimit refused";
    const ssize_t written = ::write(fds[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string result;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the child failed)";
  return result;
}

TEST(MemoryFilesCapTest, FailsAsARealFileSizeLimitDoes) {
  for (const CapCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string expected = std::string(c.outcome) + " [" + c.content + "]";
    fuzz_support::MemoryFilesEnv memory(kCap);
    EXPECT_EQ(Outcome(memory, L"t.dbf", c), expected);
    TempDir dir;
    EXPECT_EQ(OutcomeUnderLimit(Wide(dir / "t.dbf"), c), expected);
  }
}

}  // namespace
