// How text becomes the bytes of a table file and back: through the ANSI
// code page, and additionally through the OEM code page when asked.

#ifndef ZENTROVA_TABLE_TEXTCODEC_H_
#define ZENTROVA_TABLE_TEXTCODEC_H_

#include <string>
#include <string_view>

namespace dbf {

// Unicode text to ANSI bytes, one byte per character.
std::string ToAnsi(std::wstring_view text);

// ANSI bytes to Unicode text, one character per byte; zero bytes become
// U+0000.
std::wstring FromAnsi(std::string_view bytes);

// Convert the bytes before the first zero byte between the ANSI and the
// OEM code page, as on a zero-terminated string; that zero byte and all
// after it stay as they are.
void AnsiToOemInPlace(std::string& bytes);
void OemToAnsiInPlace(std::string& bytes);

// Text to bytes of the file: Unicode to ANSI, then ANSI to OEM when use_oem.
std::string EncodeText(std::wstring_view text, bool use_oem);

}  // namespace dbf

#endif  // ZENTROVA_TABLE_TEXTCODEC_H_
