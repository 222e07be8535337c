// An error-injecting file system for the writing of a repair: every call
// goes to the real one, except those chosen to fail, and an action of the
// test's own (another program writing to a file, say) can run just before a
// chosen call.

#ifndef ZENTROVA_TESTING_FAULTYFILESYSTEM_H_
#define ZENTROVA_TESTING_FAULTYFILESYSTEM_H_

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace testing_support {

// The calls that can be made to fail, the calls on the files it opened
// included. Each kind is counted on its own, from 1.
enum class FsCall {
  kStampOf,
  kOpenSource,
  kRead,
  kSourceStamp,  // SourceFile::Stamp
  kCreateNew,
  kWrite,
  kSetAttributes,
  kSetAccess,
  kSync,
  kClose,
  kHardLink,
  kReplace,
  kSyncFolder,
  kRemove,
};
inline constexpr int kFsCallKinds = 14;

const char* FsCallName(FsCall call);

// The nth call of a kind; it throws std::system_error (EIO) without doing
// anything, except a failing Close, which closes the real file first as the
// system does when it reports an error at closing.
struct FsFault {
  FsCall call;
  int n;
  std::string Name() const;
};

class FaultyFileSystem final : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& target = platform::NativeFileSystem()) : target_(target) {}

  // Fails the given calls from now on, counting afresh; Record fails none.
  void Inject(std::vector<FsFault> faults);
  void Record() { Inject({}); }

  // Runs action once, just before the nth call of call from now on.
  void Before(FsCall call, int n, std::function<void()> action);

  // The CreateNew calls numbered (from 1, from now on) answer that the name
  // is taken, as if another program had just made a file of that name.
  void TakeNames(std::vector<int> calls) {
    taken_ = std::move(calls);
    for (int& n : taken_) n += Count(FsCall::kCreateNew);
  }

  // HardLink answers kNotSupported without asking the real file system, as
  // on a file system without links.
  void WithoutLinks() { without_links_ = true; }

  // Calls of that kind since the last Inject or Record.
  int Count(FsCall call) const { return counts_[static_cast<size_t>(call)]; }

  // True once an injected failure has happened.
  bool Failed() const { return failed_; }

  // After a run under Record: a fault for each call the run made but
  // those of kRemove, which only clean up after a failure.
  std::vector<FsFault> EveryFault() const;

  platform::FileStamp StampOf(const std::wstring& path) override;
  std::unique_ptr<platform::SourceFile> OpenSource(const std::wstring& path, bool to_replace) override;
  std::unique_ptr<platform::NewFile> CreateNew(const std::wstring& path) override;
  platform::LinkResult HardLink(const std::wstring& existing, const std::wstring& link) override;
  void Replace(const std::wstring& from, const std::wstring& to) override;
  void SyncFolderOf(const std::wstring& path) override;
  void Remove(const std::wstring& path) override;
  std::wstring OwnName(const std::wstring& path) override { return target_.OwnName(path); }
  bool RenamesOverOpenFiles() const override { return target_.RenamesOverOpenFiles(); }
  bool NameFits(const std::wstring& path) override { return target_.NameFits(path); }
  platform::ReplaceObstacle ObstacleToReplacing(const std::wstring& path) override {
    return target_.ObstacleToReplacing(path);
  }

 private:
  class Source;
  class Created;

  // Counts the call and runs its action; throws when it is one to fail.
  void Hit(FsCall call);

  platform::FileSystem& target_;
  std::array<int, kFsCallKinds> counts_{};
  std::vector<FsFault> faults_;
  FsFault before_{FsCall::kStampOf, 0};
  std::function<void()> action_;
  std::vector<int> taken_;
  bool without_links_ = false;
  bool failed_ = false;
};

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_FAULTYFILESYSTEM_H_
