// Files on Linux, as the platform's own env and the program's services
// use them.

#ifndef ZENTROVA_PLATFORM_POSIX_POSIXFILES_H_
#define ZENTROVA_PLATFORM_POSIX_POSIXFILES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Env.h"

namespace platform::posix {

// The path as the system takes it in native, or false when it names no
// file: the system reads a name up to its first zero byte, which would
// make a name with a zero character stand for a different, shorter one.
bool NativePath(const std::wstring& path, std::string& native);

// Env::Open and Env::IsNormalFile on Linux.
std::unique_ptr<File> OpenFile(const std::wstring& path, OpenMode mode);
bool IsNormalFile(const std::wstring& path);

}  // namespace platform::posix

#endif  // ZENTROVA_PLATFORM_POSIX_POSIXFILES_H_
