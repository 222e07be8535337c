// Files on Windows, as the platform's own env and the program's services
// use them.

#ifndef ZENTROVA_PLATFORM_WIN32_WIN32FILES_H_
#define ZENTROVA_PLATFORM_WIN32_WIN32FILES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Env.h"
#include "platform/win32/Win32.h"

namespace platform::win32 {

// False for a path that names no file: an empty one, or one with a zero
// character, which the system would read as the shorter name before it.
bool NamesAFile(const std::wstring& path);

// Reads up to count bytes at offset of the file handle holds, whatever
// the handle's position, in pieces one ReadFile takes; fewer only at the
// end of the file. Throws the system's error for what was done to path.
size_t PositionedRead(HANDLE handle, uint64_t offset, char* data, size_t count, const std::wstring& path);

// Writes all count bytes at offset the same way.
void PositionedWrite(HANDLE handle, uint64_t offset, const char* data, size_t count, const std::wstring& path);

// Env::Open and Env::IsNormalFile on Windows.
std::unique_ptr<File> OpenFile(const std::wstring& path, OpenMode mode);
bool IsNormalFile(const std::wstring& path);

}  // namespace platform::win32

#endif  // ZENTROVA_PLATFORM_WIN32_WIN32FILES_H_
