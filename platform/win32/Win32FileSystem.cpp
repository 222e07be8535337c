// The file-system operations on Windows: one kernel handle per open file,
// the handle's file information for the stamps, CreateHardLinkW, and
// MoveFileExW with write-through for the rename.

#include <string>
#include <system_error>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Files.h"

namespace platform {
namespace {

using win32::ScopedHandle;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows error codes whose words are the system's own in UTF-8, from
// FormatMessageW, as every report of the programs is UTF-8; they compare
// with the portable conditions (std::errc) as the system's category does.
class Utf8SystemCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int code) const override { return SystemMessage({code, std::system_category()}); }
  std::error_condition default_error_condition(int code) const noexcept override {
    return std::system_category().default_error_condition(code);
  }
};

// Throws the calling thread's last error for what was done to path, the
// path and the system's words in UTF-8. The error is read first:
// converting the path calls the system.
[[noreturn]] void ThrowError(const std::string& what, const std::wstring& path) {
  static const Utf8SystemCategory category;
  const DWORD code = ::GetLastError();
  throw std::system_error(static_cast<int>(code), category, what + " " + NameBytes(path));
}

// True when the last part of path names a stream of a file ("t.dbf:s"),
// which would be written inside that file.
bool NamesAStream(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  size_t start = separator == std::wstring::npos ? 0 : separator + 1;
  // "C:t.dbf" names t.dbf in drive C's current folder.
  if (separator == std::wstring::npos && path.size() >= 2 && path[1] == L':') start = 2;
  return path.find(L':', start) != std::wstring::npos;
}

// Every name is a whole file's.
void CheckName(const std::wstring& path, const char* what) {
  if (win32::NamesAFile(path) && !NamesAStream(path)) return;
  ::SetLastError(ERROR_INVALID_NAME);
  ThrowError(what, path);
}

FileStamp StampOfHandle(HANDLE handle, const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(handle, &info) == 0) ThrowError("cannot query", path);
  EntryKind kind = EntryKind::kFile;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    kind = EntryKind::kLink;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind = EntryKind::kDirectory;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    kind = EntryKind::kOther;
  }
  FILE_BASIC_INFO basic;
  if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0)
    ThrowError("cannot query", path);
  const auto high_low = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  return FileStamp{
      kind,
      info.dwVolumeSerialNumber,
      high_low(info.nFileIndexHigh, info.nFileIndexLow),
      high_low(info.nFileSizeHigh, info.nFileSizeLow),
      static_cast<int64_t>(high_low(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
      info.nNumberOfLinks,
      static_cast<int64_t>(basic.ChangeTime.QuadPart)};
}

class Win32SourceFile final : public SourceFile {
 public:
  Win32SourceFile(ScopedHandle handle, std::wstring path) : handle_(std::move(handle)), path_(std::move(path)) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    return win32::PositionedRead(handle_.get(), offset, data, count, path_);
  }

  FileStamp Stamp() override { return StampOfHandle(handle_.get(), path_); }

  FileAccess Access() override { return FileAccess{}; }

 private:
  ScopedHandle handle_;
  std::wstring path_;
};

class Win32NewFile final : public NewFile {
 public:
  Win32NewFile(ScopedHandle handle, std::wstring path) : handle_(std::move(handle)), path_(std::move(path)) {}

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    win32::PositionedWrite(handle_.get(), offset, data, count, path_);
  }

  // The new file keeps the security it inherits from the folder.
  std::vector<std::string> SetAttributes(const FileAccess&) override { return {}; }
  std::vector<std::string> SetAccess(const FileAccess&) override { return {}; }

  void Sync() override {
    if (::FlushFileBuffers(handle_.get()) == 0) ThrowError("cannot flush", path_);
  }

  void Close() override {
    if (!handle_.Close()) ThrowError("cannot close", path_);
  }

 private:
  ScopedHandle handle_;
  std::wstring path_;
};

class Win32FileSystem final : public FileSystem {
 public:
  FileStamp StampOf(const std::wstring& path) override {
    CheckName(path, "cannot query");
    // The name's own entry: a link or junction is not followed.
    ScopedHandle handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return FileStamp{};
      ::SetLastError(code);
      ThrowError("cannot query", path);
    }
    return StampOfHandle(handle.get(), path);
  }

  std::unique_ptr<SourceFile> OpenSource(const std::wstring& path, bool to_replace) override {
    CheckName(path, "cannot open");
    // Shared for deleting too, so that a second name of the file can be
    // removed while it is open.
    ScopedHandle handle(::CreateFileW(path.c_str(), to_replace ? GENERIC_READ | DELETE : GENERIC_READ, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) ThrowError("cannot open", path);
    return std::make_unique<Win32SourceFile>(std::move(handle), path);
  }

  std::unique_ptr<NewFile> CreateNew(const std::wstring& path) override {
    CheckName(path, "cannot create");
    ScopedHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return nullptr;
      ::SetLastError(code);
      ThrowError("cannot create", path);
    }
    return std::make_unique<Win32NewFile>(std::move(handle), path);
  }

  LinkResult HardLink(const std::wstring& existing, const std::wstring& link) override {
    CheckName(existing, "cannot link");
    CheckName(link, "cannot link");
    if (::CreateHardLinkW(link.c_str(), existing.c_str(), nullptr) != 0) return LinkResult::kMade;
    const DWORD code = ::GetLastError();
    switch (code) {
      case ERROR_ALREADY_EXISTS:
      case ERROR_FILE_EXISTS:
        return LinkResult::kNameTaken;
      // A file system without links (FAT), a file at its limit of links, or
      // one the system will not link for this user. Whatever else denies
      // access, the copy made instead meets it too.
      case ERROR_INVALID_FUNCTION:
      case ERROR_NOT_SUPPORTED:
      case ERROR_NOT_SAME_DEVICE:
      case ERROR_TOO_MANY_LINKS:
      case ERROR_ACCESS_DENIED:
        return LinkResult::kNotSupported;
      default:
        ::SetLastError(code);
        ThrowError("cannot link " + NameBytes(existing) + " as", link);
    }
  }

  void Replace(const std::wstring& from, const std::wstring& to) override {
    CheckName(from, "cannot rename");
    CheckName(to, "cannot rename");
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      ThrowError("cannot rename " + NameBytes(from) + " to", to);
    }
  }

  void SyncFolderOf(const std::wstring&) override {}

  void Remove(const std::wstring& path) override {
    CheckName(path, "cannot remove");
    if (::DeleteFileW(path.c_str()) == 0) ThrowError("cannot remove", path);
  }

  std::wstring OwnName(const std::wstring& path) override {
    const size_t separator = path.find_last_of(L"\\/");
    const size_t start = separator == std::wstring::npos ? 0 : separator + 1;
    // Wildcards would find another file; no file has them in its name.
    if (!win32::NamesAFile(path) || path.find_first_of(L"*?", start) != std::wstring::npos) return path;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return path;
    ::FindClose(search);
    return path.substr(0, start) + found.cFileName;
  }

  bool RenamesOverOpenFiles() const override { return false; }

  bool NameFits(const std::wstring& path) override {
    CheckName(path, "cannot query");
    const size_t separator = path.find_last_of(L"\\/");
    const size_t length = separator == std::wstring::npos ? path.size() : path.size() - separator - 1;
    std::wstring volume(path.size() + MAX_PATH, L'\0');
    DWORD longest = 0;
    if (::GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size())) == 0 ||
        ::GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) == 0) {
      return true;
    }
    return length <= longest;
  }

  // No file can be renamed over a read-only one.
  ReplaceObstacle ObstacleToReplacing(const std::wstring& path) override {
    CheckName(path, "cannot query");
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ReplaceObstacle::kNone;
      ::SetLastError(code);
      ThrowError("cannot query", path);
    }
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? ReplaceObstacle::kReadOnly : ReplaceObstacle::kNone;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static Win32FileSystem file_system;
  return file_system;
}

}  // namespace platform
