// Code pages on Windows: the system's own active ANSI code page and its
// ANSI-to-OEM conversions.

#include "platform/win32/Win32CodePages.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/CodePages.h"
#include "platform/win32/Win32.h"

namespace platform {

namespace win32 {

Conversion ConversionFor(UINT code_page) {
  if (code_page == CP_UTF8 || code_page == CP_UTF7) return {0, false, true};
  const bool restricted = code_page == 42 || (code_page >= 50220 && code_page <= 50229) || code_page == 52936 ||
                          code_page == 54936 || (code_page >= 57002 && code_page <= 57011);
  if (restricted) return {0, false, false};
  // No best fit: a character the code page lacks becomes '?', not a
  // look-alike.
  return {WC_NO_BEST_FIT_CHARS, true, false};
}

}  // namespace win32

namespace {

using win32::WindowsError;

int Length(size_t size) {
  if (size > static_cast<size_t>(INT_MAX)) throw WindowsError("text too long to convert", ERROR_ARITHMETIC_OVERFLOW);
  return static_cast<int>(size);
}

bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The largest piece handed to one CharToOemBuffA or OemToCharBuffA call.
constexpr size_t kMaxChunk = size_t{1} << 30;

template <typename Convert>
void InChunks(Convert convert, char* data, size_t count) {
  while (count > 0) {
    const size_t chunk = std::min(count, kMaxChunk);
    convert(data, data, static_cast<DWORD>(chunk));
    data += chunk;
    count -= chunk;
  }
}

}  // namespace

std::string UnicodeToAnsi(std::wstring_view text) {
  if (text.empty()) return {};
  const win32::Conversion conversion = win32::ConversionFor(::GetACP());
  if (conversion.ascii_only) {
    std::string bytes(text.size(), '?');
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](wchar_t c) { return c < 0x80 ? static_cast<char>(c) : '?'; });
    return bytes;
  }
  // Each half of a surrogate pair is a character of its own, one '?' each,
  // so that the text keeps one byte per character.
  std::wstring source(text);
  std::replace_if(source.begin(), source.end(), IsSurrogate, L'?');
  const DWORD flags = conversion.flags;
  const char* default_character = conversion.default_character ? "?" : nullptr;
  const int length = Length(source.size());
  const int size = ::WideCharToMultiByte(CP_ACP, flags, source.data(), length, nullptr, 0, default_character, nullptr);
  if (size == 0) throw WindowsError("cannot convert text to the ANSI code page", ::GetLastError());
  std::string bytes(static_cast<size_t>(size), '\0');
  if (::WideCharToMultiByte(CP_ACP, flags, source.data(), length, bytes.data(), size, default_character, nullptr) !=
      size) {
    throw WindowsError("cannot convert text to the ANSI code page", ::GetLastError());
  }
  return bytes;
}

// The system's two steps: OEM to ANSI on a copy, then ANSI to Unicode.
size_t DecodeBytes(std::string_view bytes, bool use_oem, wchar_t* out) {
  if (bytes.empty()) return 0;
  std::string ansi;
  if (use_oem) {
    ansi.assign(bytes);
    OemToAnsi(ansi.data(), LengthBeforeZero(ansi));
    bytes = ansi;
  }
  if (win32::ConversionFor(::GetACP()).ascii_only) {
    std::transform(bytes.begin(), bytes.end(), out,
                   [](char b) { return static_cast<unsigned char>(b) < 0x80 ? static_cast<wchar_t>(b) : L'\xFFFD'; });
    return bytes.size();
  }
  // The single- and double-byte code pages give at most one UTF-16 unit per
  // byte; a code page that would give more fails here.
  const int length = Length(bytes.size());
  const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, out, length);
  if (size == 0) throw WindowsError("cannot convert text from the ANSI code page", ::GetLastError());
  return static_cast<size_t>(size);
}

void AnsiToOem(char* data, size_t count) { InChunks(::CharToOemBuffA, data, count); }

void OemToAnsi(char* data, size_t count) { InChunks(::OemToCharBuffA, data, count); }

}  // namespace platform
