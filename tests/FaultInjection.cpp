/*
 * Counts file calls by kind and makes a chosen one fail. Open wraps each real file in a
 * FaultyFile, which reports its calls back to the same counters, so numbering runs across files. A
 * test usually calls Record, performs its steps once, takes the list from EveryFault, then repeats
 * the steps after an Inject of each entry.
 */
#include "FaultInjection.h"

#include <algorithm>
#include <system_error>

namespace testing_support {
namespace {

std::system_error InjectedError(const char* what) {
  return std::system_error(std::make_error_code(std::errc::io_error), std::string("injected failure: ") + what);
}

constexpr FileCall kAllCalls[] = {FileCall::kOpen, FileCall::kRead, FileCall::kWrite, FileCall::kLength,
                                  FileCall::kSetLength};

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
    case FileCall::kSetLength:
      return "SetLength";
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

class FaultyFileSystem::FaultyFile final : public platform::File {
 public:
  FaultyFile(FaultyFileSystem& fs, std::unique_ptr<platform::File> file) : fs_(fs), file_(std::move(file)) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    if (fs_.Hit(FileCall::kRead)) throw InjectedError("read");
    return file_->ReadAt(offset, data, count);
  }

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    if (fs_.Hit(FileCall::kWrite)) {
      // Capped at count, so a short_write of 31 against a 10-byte write puts down all 10 bytes and
      // still throws; 0 writes nothing.
      const size_t part = std::min(static_cast<size_t>(fs_.fault_.short_write), count);
      if (part > 0) {
        file_->WriteAt(offset, data, part);
        fs_.writes_.push_back({offset, std::string(data, part)});
      }
      throw InjectedError("write");
    }
    file_->WriteAt(offset, data, count);
    // Recorded only after the real write returns, so a write the platform itself refuses leaves no
    // entry.
    fs_.writes_.push_back({offset, std::string(data, count)});
  }

  uint64_t Length() override {
    if (fs_.Hit(FileCall::kLength)) throw InjectedError("length");
    return file_->Length();
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<platform::File> file_;
};

FaultyFileSystem::FaultyFileSystem() { platform::SetFileSystemForTesting(this); }

FaultyFileSystem::~FaultyFileSystem() { platform::SetFileSystemForTesting(nullptr); }

// Everything is reset together, so the fault's n counts from this call and not from the wrapper's
// construction.
void FaultyFileSystem::Inject(const Fault& fault) {
  counts_.fill(0);
  writes_.clear();
  failed_ = false;
  fault_ = fault;
}

// Calls are numbered from 1, so n = 0 matches none and the kind given here has no effect.
void FaultyFileSystem::Record() { Inject({FileCall::kOpen, 0}); }

// Leaves failed_ and the recorded writes as they are, so a test can still ask about the failure
// afterwards.
void FaultyFileSystem::Heal() { fault_.n = 0; }

int FaultyFileSystem::Count(FileCall call) const { return counts_[static_cast<size_t>(call)]; }

std::vector<Fault> FaultyFileSystem::EveryFault() const {
  std::vector<Fault> faults;
  for (FileCall call : kAllCalls) {
    for (int n = 1; n <= Count(call); ++n) faults.push_back({call, n});
  }
  // Entry i is taken as write call i + 1, which holds only if no write failed during the run. A
  // 32-byte write adds short writes of 1 and 31 bytes; a 2-byte write adds only the 1, as size - 1
  // would repeat it.
  for (size_t i = 0; i < writes_.size(); ++i) {
    const auto size = static_cast<int>(writes_[i].bytes.size());
    const int n = static_cast<int>(i) + 1;
    if (size > 1) faults.push_back({FileCall::kWrite, n, 1});
    if (size > 2) faults.push_back({FileCall::kWrite, n, size - 1});
  }
  return faults;
}

bool FaultyFileSystem::Hit(FileCall call) {
  // The call is counted before the decision, so failed calls use up a number too. With n = 2, call
  // 2 fails and call 3 succeeds, unless lasting is set.
  const int n = ++counts_[static_cast<size_t>(call)];
  const bool hit = fault_.n > 0 && call == fault_.call && (n == fault_.n || (fault_.lasting && n > fault_.n));
  if (!hit) return false;
  failed_ = true;
  return true;
}

std::unique_ptr<platform::File> FaultyFileSystem::Open(const std::wstring& path, platform::OpenMode mode) {
  // Checked before the real open, so an injected failure neither creates nor changes a file.
  if (Hit(FileCall::kOpen)) throw InjectedError("open");
  return std::make_unique<FaultyFile>(*this, platform::NativeFileSystem().Open(path, mode));
}

bool FaultyFileSystem::IsNormalFile(const std::wstring& path) {
  return platform::NativeFileSystem().IsNormalFile(path);
}

bool FaultyFileSystem::PathExists(const std::wstring& path) { return platform::NativeFileSystem().PathExists(path); }

bool FaultyFileSystem::SetLength(const std::wstring& path, uint64_t length) {
  if (Hit(FileCall::kSetLength)) return false;
  return platform::NativeFileSystem().SetLength(path, length);
}

}  // namespace testing_support
