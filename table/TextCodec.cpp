/*
 * Turns text into table file bytes and back by handing each step to the platform's code page
 * functions, with EncodeText joining the steps for writing.
 */
#include "table/TextCodec.h"

#include "platform/CodePages.h"

namespace dbf {

using platform::LengthBeforeZero;

std::string ToAnsi(std::wstring_view text) { return platform::UnicodeToAnsi(text); }

std::wstring FromAnsi(std::string_view bytes) { return platform::AnsiToUnicode(bytes); }

void AnsiToOemInPlace(std::string& bytes) { platform::AnsiToOem(bytes.data(), LengthBeforeZero(bytes)); }

void OemToAnsiInPlace(std::string& bytes) { platform::OemToAnsi(bytes.data(), LengthBeforeZero(bytes)); }

std::string EncodeText(std::wstring_view text, bool use_oem) {
  std::string bytes = ToAnsi(text);
  // A zero byte in the ANSI form ends this step, so bytes after it stay ANSI.
  if (use_oem) AnsiToOemInPlace(bytes);
  return bytes;
}

}  // namespace dbf
