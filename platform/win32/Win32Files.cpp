// Files on Windows: one kernel handle per open file, opened by the wide
// path and shared for reading and writing only. Without FILE_SHARE_DELETE
// no other program can rename or delete a file while it is open here, so
// the name keeps naming the file the handle holds.

#include "platform/win32/Win32Files.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/CodePages.h"
#include "platform/win32/Win32.h"

namespace platform {
namespace {

using win32::ScopedHandle;
using win32::WindowsError;

constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The largest piece handed to one ReadFile or WriteFile call.
constexpr size_t kMaxChunk = size_t{1} << 30;

// Throws the calling thread's last error for what was done to path. The
// error is read first: converting the path calls the system.
[[noreturn]] void ThrowFileError(const char* what, const std::wstring& path) {
  const DWORD code = ::GetLastError();
  throw WindowsError(what + (" " + UnicodeToAnsi(path)), code);
}

// The record that makes ReadFile or WriteFile on a handle opened for
// synchronous use read or write at offset, whatever the handle's position:
// several threads may then read one handle at once.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

bool MoveTo(HANDLE handle, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) {
    ::SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != 0;
}

class Win32File final : public File {
 public:
  // read_only: writes are refused whatever the handle allows.
  Win32File(ScopedHandle handle, std::wstring path, bool read_only)
      : handle_(std::move(handle)), path_(std::move(path)), read_only_(read_only) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    RefuseBeyondReach(offset);
    return win32::PositionedRead(handle_.get(), offset, data, count, path_);
  }

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    RefuseIfReadOnly("cannot write");
    RefuseBeyondReach(offset);
    win32::PositionedWrite(handle_.get(), offset, data, count, path_);
  }

  uint64_t Length() override {
    LARGE_INTEGER size;
    if (::GetFileSizeEx(handle_.get(), &size) == 0) ThrowFileError("cannot query the length of", path_);
    return static_cast<uint64_t>(size.QuadPart);
  }

  FileFacts Facts() override {
    if (::GetFileType(handle_.get()) != FILE_TYPE_DISK) return {FileKind::kOther, 0};
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle_.get(), &info) == 0) ThrowFileError("cannot query", path_);
    const uint64_t length = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const auto written = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                              info.ftLastWriteTime.dwLowDateTime);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {FileKind::kDirectory, length, written};
    // The attributes IsNormalFile refuses.
    constexpr DWORD kNotNormal = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return {(info.dwFileAttributes & kNotNormal) == 0 ? FileKind::kFile : FileKind::kOther, length, written};
  }

  void Truncate(uint64_t length) override {
    RefuseIfReadOnly("cannot set the length of");
    if (!MoveTo(handle_.get(), length) || ::SetEndOfFile(handle_.get()) == 0) {
      ThrowFileError("cannot set the length of", path_);
    }
  }

  void Close() override {
    if (!handle_.Close()) ThrowFileError("cannot close", path_);
  }

 private:
  // Offsets are signed 64-bit numbers to Windows.
  void RefuseBeyondReach(uint64_t offset) const {
    if (offset <= static_cast<uint64_t>(INT64_MAX)) return;
    ::SetLastError(ERROR_NEGATIVE_SEEK);
    ThrowFileError("cannot seek in", path_);
  }

  void RefuseIfReadOnly(const char* what) const {
    if (!read_only_) return;
    ::SetLastError(ERROR_ACCESS_DENIED);
    ThrowFileError(what, path_);
  }

  ScopedHandle handle_;
  std::wstring path_;
  bool read_only_;
};

}  // namespace

namespace win32 {

size_t PositionedRead(HANDLE handle, uint64_t offset, char* data, size_t count, const std::wstring& path) {
  size_t done = 0;
  while (done < count) {
    DWORD read = 0;
    OVERLAPPED at = At(offset + done);
    const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    if (::ReadFile(handle, data + done, chunk, &read, &at) == 0) {
      // A positioned read at or past the end says so as an error.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      ThrowFileError("cannot read", path);
    }
    if (read == 0) break;
    done += read;
  }
  return done;
}

void PositionedWrite(HANDLE handle, uint64_t offset, const char* data, size_t count, const std::wstring& path) {
  size_t done = 0;
  while (done < count) {
    DWORD written = 0;
    OVERLAPPED at = At(offset + done);
    const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    if (::WriteFile(handle, data + done, chunk, &written, &at) == 0) ThrowFileError("cannot write", path);
    // A write that takes nothing would otherwise be retried for ever.
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      ThrowFileError("cannot write", path);
    }
    done += written;
  }
}

bool NamesAFile(const std::wstring& path) { return !path.empty() && path.find(L'\0') == std::wstring::npos; }

std::unique_ptr<File> OpenFile(const std::wstring& path, OpenMode mode) {
  if (!NamesAFile(path)) {
    ::SetLastError(ERROR_INVALID_NAME);
    ThrowFileError("cannot open", path);
  }
  // kReadIfWritable opens as kExisting does, so that it succeeds exactly
  // where that open would.
  const bool read_only = mode == OpenMode::kReadOnly;
  ScopedHandle handle(::CreateFileW(path.c_str(), read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                    read_only ? kShareReadWrite | FILE_SHARE_DELETE : kShareReadWrite, nullptr,
                                    mode == OpenMode::kCreate ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
  if (!handle.valid()) ThrowFileError("cannot open", path);
  return std::make_unique<Win32File>(std::move(handle), path, read_only || mode == OpenMode::kReadIfWritable);
}

bool IsNormalFile(const std::wstring& path) {
  if (!NamesAFile(path)) return false;
  // GetFileAttributesW matches no wildcards, so the name is taken as it is.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  constexpr DWORD kNotNormal =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotNormal) == 0;
}

}  // namespace win32
}  // namespace platform
