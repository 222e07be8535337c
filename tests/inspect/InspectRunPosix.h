// Runs zentrova-inspect, or any program, as a child process the way a
// real fault needs it: as the user nobody, under resource limits, with
// standard output sent to a given file or closed, and killed after a
// time limit. Linux only.

#ifndef ZENTROVA_TESTS_INSPECT_INSPECTRUNPOSIX_H_
#define ZENTROVA_TESTS_INSPECT_INSPECTRUNPOSIX_H_

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ChildSetup {
  bool as_nobody = false;                       // setgid and setuid to 65534 before exec
  std::vector<std::pair<int, rlim_t>> limits;   // setrlimit before exec
  std::string standard_output;                  // a file to write to; "" for one of its own; "-" closed
  std::chrono::milliseconds time_limit{30000};  // killed after this long
  std::vector<std::string> environment;         // NAME=value, over the test's own
};

struct ChildResult {
  int exit_code = -1;  // 128 + the signal when killed by one
  bool timed_out = false;
  std::string standard_output;  // when the child had an output file of its own
  std::string standard_error;
};

// Runs program with args (its own name not included).
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup = {});

// True in a build with the sanitizers, whose runtimes need descriptors
// and a thread of their own.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// True when the user nobody exists here, a child can become it, and as
// nobody it can run program: a build in a folder only its owner may enter
// (one made by mktemp -d) cannot be run by anyone else.
bool NobodyCanRun(const std::string& program);

// Why a test that runs a program as nobody is skipped.
inline constexpr char kNobodyNeeded[] = "needs root, the user nobody, and a build that nobody may run";

// Runs body in a child process with a mount namespace of its own, in
// which a tmpfs with the mount flags (MS_...) and options is mounted on
// folder. Returns what body
// returned ("" when all went as expected); "skip: " and a reason when the
// mount cannot be made here.
std::string WithTmpfs(const std::string& folder, unsigned long flags, const std::string& options,
                      const std::function<std::string()>& body);

}  // namespace testing_support

#endif  // ZENTROVA_TESTS_INSPECT_INSPECTRUNPOSIX_H_
