// Folders and whole files on Windows: folders listed by the standard
// library, files and standard input read with ReadFile.

#include "platform/Folders.h"
#include "platform/win32/Win32.h"

namespace platform {
namespace {

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// Reads handle to its end into bytes; the end of a pipe is the end too.
std::error_code ReadAll(HANDLE handle, std::string& bytes) {
  std::string buffer(size_t{64} << 10, '\0');
  for (;;) {
    DWORD read = 0;
    if (::ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) == 0) {
      return ::GetLastError() == ERROR_BROKEN_PIPE ? std::error_code{} : LastError();
    }
    if (read == 0) return {};
    bytes.append(buffer.data(), read);
  }
}

}  // namespace

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    FolderEntry found;
    found.Name = it->path().filename().native();
    const std::filesystem::file_status status = it->symlink_status(found.Error);
    found.IsDirectory = !found.Error && std::filesystem::is_directory(status);
    found.IsNormalFile = !found.Error && std::filesystem::is_regular_file(status);
    entries.push_back(std::move(found));
  }
  return error;
}

std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  const std::error_code error = ReadAll(handle, bytes);
  ::CloseHandle(handle);
  return error;
}

std::error_code ReadStandardInput(std::string& bytes) {
  const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return {ERROR_INVALID_HANDLE, std::system_category()};
  return ReadAll(handle, bytes);
}

}  // namespace platform
