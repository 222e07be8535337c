// How text is turned into the bytes of a Windows code page: which flags
// and which default character WideCharToMultiByte accepts for it.

#ifndef ZENTROVA_PLATFORM_WIN32_WIN32CODEPAGES_H_
#define ZENTROVA_PLATFORM_WIN32_WIN32CODEPAGES_H_

#include "platform/win32/Win32.h"

namespace platform::win32 {

struct Conversion {
  // WC_NO_BEST_FIT_CHARS where the code page accepts it, else 0.
  DWORD flags;
  // True where "?" may be given as the default character.
  bool default_character;
  // True for UTF-8 and UTF-7, where only ASCII characters take one byte:
  // the text keeps one byte per character when every other character
  // becomes '?' (and, read back, every byte above 0x7F becomes U+FFFD).
  bool ascii_only;
};

// The conversion for code_page. WC_NO_BEST_FIT_CHARS and a default
// character are invalid for UTF-8, UTF-7, the ISO-2022 pages, GB18030,
// ISCII and the Symbol page.
Conversion ConversionFor(UINT code_page);

}  // namespace platform::win32

#endif  // ZENTROVA_PLATFORM_WIN32_WIN32CODEPAGES_H_
