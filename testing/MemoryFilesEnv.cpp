/*
 * Keeps files as shared byte strings in a map from path to bytes, and hands out handles that read
 * and change those strings in place. A handle holds a share of the string rather than a copy, so
 * handles of one path, Put and Content all work on the same bytes. Each handle gets the size cap
 * and its read-only flag when it is opened. Failures are thrown as std::system_error. Nothing here
 * takes a lock.
 */
#include "testing/MemoryFilesEnv.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

namespace fuzz_support {
namespace {

std::system_error Error(std::errc code, const char* what) {
  return std::system_error(std::make_error_code(code), what);
}

// Offsets the system takes are signed 64-bit numbers.
constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

}  // namespace

class MemoryFilesEnv::MemoryFile final : public platform::File {
 public:
  MemoryFile(SharedBytes bytes, uint64_t size_cap, bool read_only)
      : bytes_(std::move(bytes)), size_cap_(size_cap), read_only_(read_only) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    if (offset > kMaxOffset) throw Error(std::errc::invalid_argument, "offset out of range in a file in memory");
    const std::string& bytes = *bytes_;
    // An offset equal to the size also ends here, which keeps the subtraction below from wrapping.
    // With 10 bytes held, a read of 20 at offset 7 gives min(20, 3) = 3.
    if (offset >= bytes.size()) return 0;
    const size_t done = std::min(count, bytes.size() - static_cast<size_t>(offset));
    bytes.copy(data, done, static_cast<size_t>(offset));
    return done;
  }

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    RequireWritable();
    // The second test subtracts instead of adding, so it cannot wrap; once it passes, offset +
    // count fits too.
    if (offset > kMaxOffset || count > kMaxOffset - offset) {
      throw Error(std::errc::invalid_argument, "offset out of range in a file in memory");
    }
    const uint64_t end = offset + count;
    // With a cap of 10, five bytes at offset 8 give end 13 and kept_end 10: two bytes are stored,
    // then the throw follows. At or past the cap, or with a count of zero, nothing is stored and
    // the file does not grow.
    const uint64_t kept_end = std::min(end, size_cap_);
    if (kept_end > offset) {
      std::string& bytes = *bytes_;
      const auto at = static_cast<size_t>(offset);
      const auto kept = static_cast<size_t>(kept_end - offset);
      // Grows only, so a write inside the file keeps the bytes after it. It must come before
      // replace, which throws when its position lies past the end.
      if (bytes.size() < at + kept) bytes.resize(at + kept, '\0');
      bytes.replace(at, kept, data, kept);
    }
    if (end > size_cap_) throw Error(std::errc::file_too_large, "cannot write a file in memory past its size cap");
  }

  uint64_t Length() override { return bytes_->size(); }

  void Truncate(uint64_t length) override {
    RequireWritable();
    if (length > size_cap_) throw Error(std::errc::file_too_large, "cannot set a length past the size cap");
    bytes_->resize(static_cast<size_t>(length), '\0');
  }

  // Nothing is held but the shared bytes, so closing cannot fail.
  void Close() override {}

 private:
  void RequireWritable() const {
    if (read_only_) {
      throw Error(std::errc::bad_file_descriptor, "cannot change a file in memory opened for reading only");
    }
  }

  SharedBytes bytes_;
  uint64_t size_cap_;
  bool read_only_;
};

MemoryFilesEnv::MemoryFilesEnv(uint64_t size_cap) : size_cap_(size_cap) {}

void MemoryFilesEnv::Put(const std::wstring& path, const std::string& bytes) {
  SharedBytes& file = files_[path];
  // The string object is kept and assigned to; a new one would leave open handles on the old
  // bytes. The size cap is not applied here.
  if (file == nullptr) file = std::make_shared<std::string>();
  *file = bytes;
}

const std::string& MemoryFilesEnv::Content(const std::wstring& path) const {
  const std::string* bytes = Find(path);
  if (bytes == nullptr) throw Error(std::errc::no_such_file_or_directory, "no such file in memory");
  return *bytes;
}

std::string* MemoryFilesEnv::Find(const std::wstring& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? nullptr : it->second.get();
}

std::unique_ptr<platform::File> MemoryFilesEnv::Open(const std::wstring& path, platform::OpenMode mode) {
  // Checked apart from the lookup so that kCreate cannot add an entry under an empty name or one
  // with a zero character.
  const bool named = !path.empty() && path.find(L'\0') == std::wstring::npos;
  auto it = files_.find(path);
  if (named && it == files_.end() && mode == platform::OpenMode::kCreate) {
    it = files_.emplace(path, std::make_shared<std::string>()).first;
  }
  if (!named || it == files_.end()) throw Error(std::errc::no_such_file_or_directory, "cannot open a file in memory");
  return std::make_unique<MemoryFile>(
      it->second, size_cap_, mode == platform::OpenMode::kReadOnly || mode == platform::OpenMode::kReadIfWritable);
}

bool MemoryFilesEnv::IsNormalFile(const std::wstring& path) { return Find(path) != nullptr; }

}  // namespace fuzz_support
