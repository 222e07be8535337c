// The ANSI and OEM code pages, chosen when the program is linked: on
// Linux fixed tables (Windows-1251 as ANSI, CP866 as OEM), on Windows the
// system's own. Safe to use from any number of threads at once.

#ifndef ZENTROVA_PLATFORM_CODEPAGES_H_
#define ZENTROVA_PLATFORM_CODEPAGES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Code pages. ANSI text has one byte per character. A character the
// target code page lacks becomes '?'.
std::string UnicodeToAnsi(std::wstring_view text);
std::wstring AnsiToUnicode(std::string_view bytes);

// Bytes of a file to Unicode text in one pass. When use_oem, the bytes
// before the first zero byte go from the OEM to the ANSI code page first,
// as on a zero-terminated string; that zero byte and all after it go
// through the ANSI code page alone. Zero bytes become U+0000. Writes at
// most bytes.size() characters to out, which must have room for them, and
// returns how many it wrote: bytes.size() with the fixed tables of Linux.
size_t DecodeBytes(std::string_view bytes, bool use_oem, wchar_t* out);

// The same into a new string of the characters written.
std::wstring DecodeBytes(std::string_view bytes, bool use_oem);

// The number of bytes before the first zero byte; all of them when there is
// none.
size_t LengthBeforeZero(std::string_view bytes);

// Convert count bytes in place between the ANSI and the OEM code page,
// zero bytes included.
void AnsiToOem(char* data, size_t count);
void OemToAnsi(char* data, size_t count);

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_CODEPAGES_H_
