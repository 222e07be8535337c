// An error-injecting env: every call goes to the real files, except the
// one chosen to fail.

#ifndef ZENTROVA_TESTING_FAULTINJECTION_H_
#define ZENTROVA_TESTING_FAULTINJECTION_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace testing_support {

// The calls that can be made to fail. Each kind is counted on its own,
// from 1, across every file the wrapper opened.
// File::Facts is passed on and never fails.
enum class FileCall { kOpen, kRead, kWrite, kLength, kTruncate, kClose };

// One failure: the nth call of a kind fails, and with lasting set every
// later call of that kind as well. The failing call throws
// std::system_error (EIO); a failing Close closes the real file first, as
// the system does when it reports an error at closing. A short write first
// writes its first short_write bytes to the file, as a write that runs out
// of space does.
struct Fault {
  FileCall call;
  int n;                 // counts from 1
  int short_write = 0;   // kWrite only: bytes written before the failure
  bool lasting = false;  // the calls after the nth fail too
  std::string Name() const;
};

// One write that reached the real file (a short write with its part only).
struct WriteRecord {
  uint64_t offset;
  std::string bytes;
};

// Passes every call to the env it wraps, and to the files that env opens,
// and fails the chosen one. It is the env in use for its lifetime (see
// platform::EnvWrapper); files it opened must not outlive it.
class FaultyEnv final : public platform::EnvWrapper {
 public:
  // Fails the given call from now on (counting the calls afresh), or none.
  void Inject(const Fault& fault);
  void Record();

  // No failure from now on; the counts go on.
  void Heal();

  // Calls of that kind since the last Inject or Record.
  int Count(FileCall call) const;

  // True once the injected failure has happened.
  bool Failed() const { return failed_; }

  // Every write that reached a file since the last Inject or Record, in
  // order.
  const std::vector<WriteRecord>& Writes() const { return writes_; }

  // After a run under Record: one fault for each call the run made, and
  // for each write of more than one byte also the short writes of its
  // first byte and of all but its last byte. Running the same steps again
  // under each of them makes every call of the run fail once.
  std::vector<Fault> EveryFault() const;

  std::unique_ptr<platform::File> Open(const std::wstring& path, platform::OpenMode mode) override;

 private:
  class FaultyFile;

  // Counts the call; true when it is the one to fail. Threads reading one
  // file at once may call it together.
  bool Hit(FileCall call);

  std::mutex hits_;  // guards counts_ and failed_ in Hit
  std::array<int, 6> counts_{};
  Fault fault_{FileCall::kOpen, 0};
  bool failed_ = false;
  std::vector<WriteRecord> writes_;
};

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_FAULTINJECTION_H_
