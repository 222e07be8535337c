/*
 * Wraps an env so that a chosen file call throws instead of succeeding, which lets a test walk
 * through the failures of a run one by one. Open hands out wrapped files, and these report their
 * calls through Hit to the env's one set of counters, which decides whether to fail. A run under
 * Record gathers the counts and the writes, EveryFault turns them into a list of faults, and the
 * same steps are then run again with Inject for each of them.
 */
#include "testing/FaultInjection.h"

#include <algorithm>
#include <system_error>

namespace testing_support {
namespace {

std::system_error InjectedError(const char* what) {
  return std::system_error(std::make_error_code(std::errc::io_error), std::string("injected failure: ") + what);
}

constexpr FileCall kAllCalls[] = {FileCall::kOpen,   FileCall::kRead,     FileCall::kWrite,
                                  FileCall::kLength, FileCall::kTruncate, FileCall::kClose};

const char* CallName(FileCall call) {
  switch (call) {
    case FileCall::kOpen:
      return "Open";
    case FileCall::kRead:
      return "ReadAt";
    case FileCall::kWrite:
      return "WriteAt";
    case FileCall::kLength:
      return "Length";
    case FileCall::kTruncate:
      return "Truncate";
    case FileCall::kClose:
      return "Close";
  }
  return "?";
}

}  // namespace

std::string Fault::Name() const {
  std::string name = std::string(CallName(call)) + " #" + std::to_string(n);
  if (short_write > 0) name += " after " + std::to_string(short_write) + " bytes";
  if (lasting) name += " and later";
  return name;
}

class FaultyEnv::FaultyFile final : public platform::File {
 public:
  FaultyFile(FaultyEnv& fs, std::unique_ptr<platform::File> file) : fs_(fs), file_(std::move(file)) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    if (fs_.Hit(FileCall::kRead)) throw InjectedError("read");
    return file_->ReadAt(offset, data, count);
  }

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    if (fs_.Hit(FileCall::kWrite)) {
      // A plain fault has short_write 0, so part is 0 and the file stays untouched. The min keeps
      // the part within data: a short write of 10 bytes against a request of 4 writes 4 and still
      // throws.
      const size_t part = std::min(static_cast<size_t>(fs_.fault_.short_write), count);
      if (part > 0) {
        file_->WriteAt(offset, data, part);
        fs_.writes_.push_back({offset, std::string(data, part)});
      }
      throw InjectedError("write");
    }
    file_->WriteAt(offset, data, count);
    fs_.writes_.push_back({offset, std::string(data, count)});
  }

  uint64_t Length() override {
    if (fs_.Hit(FileCall::kLength)) throw InjectedError("length");
    return file_->Length();
  }

  // What the file is: passed on, never failed.
  platform::FileFacts Facts() override { return file_->Facts(); }

  void Truncate(uint64_t length) override {
    if (fs_.Hit(FileCall::kTruncate)) throw InjectedError("truncate");
    file_->Truncate(length);
  }

  void Close() override {
    const bool fail = fs_.Hit(FileCall::kClose);
    file_->Close();
    if (fail) throw InjectedError("close");
  }

 private:
  FaultyEnv& fs_;
  std::unique_ptr<platform::File> file_;
};

void FaultyEnv::Inject(const Fault& fault) {
  counts_.fill(0);
  writes_.clear();
  failed_ = false;
  fault_ = fault;
}

// Number 0 matches no call, as Hit asks for n above 0; the kind given with it does not matter.
void FaultyEnv::Record() { Inject({FileCall::kOpen, 0}); }

void FaultyEnv::Heal() { fault_.n = 0; }

int FaultyEnv::Count(FileCall call) const { return counts_[static_cast<size_t>(call)]; }

std::vector<Fault> FaultyEnv::EveryFault() const {
  std::vector<Fault> faults;
  for (FileCall call : kAllCalls) {
    for (int n = 1; n <= Count(call); ++n) faults.push_back({call, n});
  }
  // Relies on writes_[i] being write call i + 1, which holds when each write of the run succeeded.
  // A write of 5 bytes gives short writes of 1 and 4; one of 2 bytes gives 1 alone, as size - 1
  // would repeat it.
  for (size_t i = 0; i < writes_.size(); ++i) {
    const auto size = static_cast<int>(writes_[i].bytes.size());
    const int n = static_cast<int>(i) + 1;
    if (size > 1) faults.push_back({FileCall::kWrite, n, 1});
    if (size > 2) faults.push_back({FileCall::kWrite, n, size - 1});
  }
  return faults;
}

bool FaultyEnv::Hit(FileCall call) {
  const std::lock_guard lock(hits_);
  // The number is taken under the lock, so two threads cannot both be the nth call.
  const int n = ++counts_[static_cast<size_t>(call)];
  const bool hit = fault_.n > 0 && call == fault_.call && (n == fault_.n || (fault_.lasting && n > fault_.n));
  if (!hit) return false;
  failed_ = true;
  return true;
}

std::unique_ptr<platform::File> FaultyEnv::Open(const std::wstring& path, platform::OpenMode mode) {
  if (Hit(FileCall::kOpen)) throw InjectedError("open");
  return std::make_unique<FaultyFile>(*this, Target().Open(path, mode));
}

}  // namespace testing_support
