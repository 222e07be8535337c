// An error-injecting wrapper around the platform's file system: every call
// goes to the real files, except the one chosen to fail.

#ifndef ZENTROVA_TESTS_FAULTINJECTION_H_
#define ZENTROVA_TESTS_FAULTINJECTION_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../platform/Platform.h"

namespace testing_support {

// The calls that can be made to fail. Each kind is counted on its own,
// from 1, across every file the wrapper opened.
enum class FileCall { kOpen, kRead, kWrite, kLength, kSetLength };

// One failure: the nth call of a kind fails, and with lasting set every
// later call of that kind as well. An Open, ReadAt, WriteAt or Length
// throws std::system_error (EIO); a SetLength returns false. A short write
// first writes its first short_write bytes to the file, as a write that
// runs out of space does.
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

// Passes every call to the platform's own file system and files and fails
// the chosen one. Installs itself as platform::Files() for its lifetime;
// files it opened must not outlive it.
class FaultyFileSystem final : public platform::FileSystem {
 public:
  FaultyFileSystem();
  ~FaultyFileSystem() override;
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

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
  bool IsNormalFile(const std::wstring& path) override;
  bool PathExists(const std::wstring& path) override;
  bool SetLength(const std::wstring& path, uint64_t length) override;

 private:
  class FaultyFile;

  // Counts the call; true when it is the one to fail.
  bool Hit(FileCall call);

  std::array<int, 5> counts_{};
  Fault fault_{FileCall::kOpen, 0};
  bool failed_ = false;
  std::vector<WriteRecord> writes_;
};

}  // namespace testing_support

#endif  // ZENTROVA_TESTS_FAULTINJECTION_H_
