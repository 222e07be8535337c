// What the Win32 files of the platform layer share: <windows.h> with its
// macros kept in check, the one place where Windows errors become
// exceptions, and an owner for handles.

#ifndef ZENTROVA_PLATFORM_WIN32_WIN32_H_
#define ZENTROVA_PLATFORM_WIN32_WIN32_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// Names without a suffix (IDC_ARROW and the like) are the wide forms.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
// Old aliases of CharToOemA and OemToCharA that would rename the platform
// layer's own AnsiToOem and OemToAnsi.
#undef AnsiToOem
#undef OemToAnsi

#include <string>
#include <system_error>

namespace platform::win32 {

// A Windows error code (as from GetLastError, read before anything else
// can call the system) as an exception whose message starts with what.
inline std::system_error WindowsError(const std::string& what, DWORD code) {
  return std::system_error(static_cast<int>(code), std::system_category(), what);
}

// Owns one kernel handle; closes it on destruction.
class ScopedHandle final {
 public:
  explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle& operator=(ScopedHandle&&) = delete;

  // False for INVALID_HANDLE_VALUE and for a null handle.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

  // Closes the handle and gives CloseHandle's result; the handle is given
  // up either way, so it is never closed twice.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || handle == nullptr || ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

}  // namespace platform::win32

#endif  // ZENTROVA_PLATFORM_WIN32_WIN32_H_
