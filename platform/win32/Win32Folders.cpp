// Folders and files on Windows: folders listed and looked at by the
// wide-character calls, in the form of a path that passes 260 characters;
// files and standard input read with ReadFile.

#include <algorithm>
#include <memory>

#include "platform/Folders.h"
#include "platform/win32/Win32.h"

namespace platform {
namespace {

// The form of path that the system takes past 260 characters: absolute,
// with backslashes, after \\?\ (\\?\UNC\ for a share's).
std::wstring Unlimited(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::path whole = std::filesystem::absolute(path, ignored);
  if (whole.empty()) whole = path;
  std::wstring text = whole.make_preferred().native();
  if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) return text;
  if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
  return L"\\\\?\\" + text;
}

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

struct CloseFind {
  void operator()(HANDLE find) const { ::FindClose(find); }
};

// A handle read with ReadFile; the end of a pipe is the end too. Closed
// with it when it is its own (not standard input's).
class Win32Input final : public Input {
 public:
  Win32Input(HANDLE handle, bool own) : handle_(handle), own_(own) {}
  ~Win32Input() override {
    if (own_) ::CloseHandle(handle_);
  }
  Win32Input(const Win32Input&) = delete;
  Win32Input& operator=(const Win32Input&) = delete;

  std::error_code Read(char* data, size_t count, size_t& read) override {
    DWORD done = 0;
    read = 0;
    if (::ReadFile(handle_, data, static_cast<DWORD>(std::min<size_t>(count, MAXDWORD)), &done, nullptr) == 0) {
      return ::GetLastError() == ERROR_BROKEN_PIPE ? std::error_code{} : LastError();
    }
    read = done;
    return {};
  }

  bool IsStandardOutput() const override {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION in{};
    BY_HANDLE_FILE_INFORMATION out{};
    return output != INVALID_HANDLE_VALUE && output != nullptr && ::GetFileType(handle_) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(handle_, &in) != 0 && ::GetFileInformationByHandle(output, &out) != 0 &&
           (in.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           in.dwVolumeSerialNumber == out.dwVolumeSerialNumber && in.nFileIndexHigh == out.nFileIndexHigh &&
           in.nFileIndexLow == out.nFileIndexLow;
  }

 private:
  const HANDLE handle_;
  const bool own_;
};

}  // namespace

PathKind KindOf(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(Unlimited(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return {directory, !directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0};
}

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  std::wstring pattern = Unlimited(folder);
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  const HANDLE first = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                          FIND_FIRST_EX_LARGE_FETCH);
  if (first == INVALID_HANDLE_VALUE) {
    // A folder with nothing in it, not even "." (a drive's root).
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? std::error_code{} : LastError();
  }
  // Closed however the listing ends: an entry may find no memory.
  const std::unique_ptr<void, CloseFind> find(first);
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    // A link (a reparse point) is neither a folder nor a normal file itself.
    const DWORD attributes = data.dwFileAttributes;
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    FolderEntry found;
    found.Name = name;
    found.IsDirectory = directory && !link;
    found.IsNormalFile = !directory && !link && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    entries.push_back(std::move(found));
  } while (::FindNextFileW(find.get(), &data) != 0);
  const DWORD error = ::GetLastError();
  return error == ERROR_NO_MORE_FILES ? std::error_code{}
                                      : std::error_code(static_cast<int>(error), std::system_category());
}

std::error_code OpenInput(const std::filesystem::path& path, std::unique_ptr<Input>& input) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  input = std::make_unique<Win32Input>(handle, true);
  return {};
}

std::error_code OpenStandardInput(std::unique_ptr<Input>& input) {
  const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return {ERROR_INVALID_HANDLE, std::system_category()};
  input = std::make_unique<Win32Input>(handle, false);
  return {};
}

}  // namespace platform
