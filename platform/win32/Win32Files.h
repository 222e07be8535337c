// Files on Windows, as the platform's own env and the program's services
// use them.

#ifndef ZENTROVA_PLATFORM_WIN32_WIN32FILES_H_
#define ZENTROVA_PLATFORM_WIN32_WIN32FILES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Env.h"

namespace platform::win32 {

// False for a path that names no file: an empty one, or one with a zero
// character, which the system would read as the shorter name before it.
bool NamesAFile(const std::wstring& path);

// Env::Open and Env::IsNormalFile on Windows.
std::unique_ptr<File> OpenFile(const std::wstring& path, OpenMode mode);
bool IsNormalFile(const std::wstring& path);

}  // namespace platform::win32

#endif  // ZENTROVA_PLATFORM_WIN32_WIN32FILES_H_
