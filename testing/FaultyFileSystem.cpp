/*
 * Stands in front of a real file system and makes numbered calls fail. A counted call goes through
 * Hit first, which counts it, runs a waiting action and throws if the call is on the fault list;
 * only then does the call go on to the target. Opened files are wrapped in Source or Created,
 * which own the real file and count into the same counters. Inject sets the counts back to 0 while
 * Before and TakeNames keep absolute numbers, so those two have to be called after it.
 */
#include "testing/FaultyFileSystem.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace testing_support {

const char* FsCallName(FsCall call) {
  switch (call) {
    case FsCall::kStampOf:
      return "StampOf";
    case FsCall::kOpenSource:
      return "OpenSource";
    case FsCall::kRead:
      return "ReadAt";
    case FsCall::kSourceStamp:
      return "SourceFile::Stamp";
    case FsCall::kCreateNew:
      return "CreateNew";
    case FsCall::kWrite:
      return "WriteAt";
    case FsCall::kSetAttributes:
      return "SetAttributes";
    case FsCall::kSetAccess:
      return "SetAccess";
    case FsCall::kSync:
      return "Sync";
    case FsCall::kClose:
      return "Close";
    case FsCall::kHardLink:
      return "HardLink";
    case FsCall::kReplace:
      return "Replace";
    case FsCall::kSyncFolder:
      return "SyncFolderOf";
    case FsCall::kRemove:
      return "Remove";
  }
  return "?";
}

std::string FsFault::Name() const { return std::string(FsCallName(call)) + " #" + std::to_string(n); }

class FaultyFileSystem::Source final : public platform::SourceFile {
 public:
  Source(FaultyFileSystem& fs, std::unique_ptr<platform::SourceFile> file) : fs_(fs), file_(std::move(file)) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    fs_.Hit(FsCall::kRead);
    return file_->ReadAt(offset, data, count);
  }

  platform::FileStamp Stamp() override {
    fs_.Hit(FsCall::kSourceStamp);
    return file_->Stamp();
  }

  platform::FileAccess Access() override { return file_->Access(); }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<platform::SourceFile> file_;
};

class FaultyFileSystem::Created final : public platform::NewFile {
 public:
  Created(FaultyFileSystem& fs, std::unique_ptr<platform::NewFile> file) : fs_(fs), file_(std::move(file)) {}

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    fs_.Hit(FsCall::kWrite);
    file_->WriteAt(offset, data, count);
  }

  std::vector<std::string> SetAttributes(const platform::FileAccess& access) override {
    fs_.Hit(FsCall::kSetAttributes);
    return file_->SetAttributes(access);
  }

  std::vector<std::string> SetAccess(const platform::FileAccess& access) override {
    fs_.Hit(FsCall::kSetAccess);
    return file_->SetAccess(access);
  }

  void Sync() override {
    fs_.Hit(FsCall::kSync);
    file_->Sync();
  }

  void Close() override {
    // Hit throws ahead of the real call, so the handler has to close the real file before it
    // passes the error on. A system_error thrown by an action set with Before takes the same way.
    try {
      fs_.Hit(FsCall::kClose);
    } catch (const std::system_error&) {
      file_->Close();
      throw;
    }
    file_->Close();
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<platform::NewFile> file_;
};

// A waiting action, the taken names and the lack of links stay as they were.
void FaultyFileSystem::Inject(std::vector<FsFault> faults) {
  counts_.fill(0);
  faults_ = std::move(faults);
  failed_ = false;
}

void FaultyFileSystem::Before(FsCall call, int n, std::function<void()> action) {
  // Kept as an absolute number: after 2 calls of the kind, n = 1 waits for call 3. One action can
  // wait at a time, and a later Before replaces it.
  before_ = {call, Count(call) + n};
  action_ = std::move(action);
}

std::vector<FsFault> FaultyFileSystem::EveryFault() const {
  std::vector<FsFault> faults;
  // Relies on the enumerators running from 0 to kFsCallKinds - 1; a new kind needs that constant
  // raised too, as it also sizes counts_.
  for (int kind = 0; kind < kFsCallKinds; ++kind) {
    const auto call = static_cast<FsCall>(kind);
    if (call == FsCall::kRemove) continue;
    for (int n = 1; n <= Count(call); ++n) faults.push_back({call, n});
  }
  return faults;
}

void FaultyFileSystem::Hit(FsCall call) {
  const int n = ++counts_[static_cast<size_t>(call)];
  // The exchange empties action_ before the action runs, so an action that uses this file system
  // itself is not started a second time. It runs ahead of the fault check, so one call can have
  // both an action and a failure.
  if (action_ && call == before_.call && n == before_.n) std::exchange(action_, nullptr)();
  const bool fail =
      std::any_of(faults_.begin(), faults_.end(), [&](const FsFault& f) { return f.call == call && f.n == n; });
  if (!fail) return;
  failed_ = true;
  throw std::system_error(std::make_error_code(std::errc::io_error),
                          std::string("injected failure: ") + FsCallName(call));
}

platform::FileStamp FaultyFileSystem::StampOf(const std::wstring& path) {
  Hit(FsCall::kStampOf);
  return target_.StampOf(path);
}

std::unique_ptr<platform::SourceFile> FaultyFileSystem::OpenSource(const std::wstring& path, bool to_replace) {
  Hit(FsCall::kOpenSource);
  return std::make_unique<Source>(*this, target_.OpenSource(path, to_replace));
}

std::unique_ptr<platform::NewFile> FaultyFileSystem::CreateNew(const std::wstring& path) {
  Hit(FsCall::kCreateNew);
  // Hit has already counted this call, so Count gives its own number. The target is not asked and
  // no file is made.
  if (std::find(taken_.begin(), taken_.end(), Count(FsCall::kCreateNew)) != taken_.end()) return nullptr;
  std::unique_ptr<platform::NewFile> file = target_.CreateNew(path);
  if (file == nullptr) return nullptr;
  return std::make_unique<Created>(*this, std::move(file));
}

platform::LinkResult FaultyFileSystem::HardLink(const std::wstring& existing, const std::wstring& link) {
  Hit(FsCall::kHardLink);
  // Checked after Hit, so the call is counted, and can be made to fail, even without links.
  if (without_links_) return platform::LinkResult::kNotSupported;
  return target_.HardLink(existing, link);
}

void FaultyFileSystem::Replace(const std::wstring& from, const std::wstring& to) {
  Hit(FsCall::kReplace);
  target_.Replace(from, to);
}

void FaultyFileSystem::SyncFolderOf(const std::wstring& path) {
  Hit(FsCall::kSyncFolder);
  target_.SyncFolderOf(path);
}

void FaultyFileSystem::Remove(const std::wstring& path) {
  Hit(FsCall::kRemove);
  target_.Remove(path);
}

}  // namespace testing_support
