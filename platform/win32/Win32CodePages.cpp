// Code pages on Windows: the system's own active ANSI code page and its
// ANSI-to-OEM conversions.

#include <algorithm>
#include <climits>
#include <string>

#include "../Platform.h"
#include "Win32.h"

namespace platform {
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
  // Each half of a surrogate pair is a character of its own, one '?' each,
  // so that the text keeps one byte per character.
  std::wstring source(text);
  std::replace_if(source.begin(), source.end(), IsSurrogate, L'?');
  // No best fit: a character the code page lacks becomes '?', not a
  // look-alike.
  constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;
  const int length = Length(source.size());
  const int size = ::WideCharToMultiByte(CP_ACP, kFlags, source.data(), length, nullptr, 0, "?", nullptr);
  if (size == 0) throw WindowsError("cannot convert text to the ANSI code page", ::GetLastError());
  std::string bytes(static_cast<size_t>(size), '\0');
  if (::WideCharToMultiByte(CP_ACP, kFlags, source.data(), length, bytes.data(), size, "?", nullptr) != size) {
    throw WindowsError("cannot convert text to the ANSI code page", ::GetLastError());
  }
  return bytes;
}

std::wstring AnsiToUnicode(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = Length(bytes.size());
  const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (size == 0) throw WindowsError("cannot convert text from the ANSI code page", ::GetLastError());
  std::wstring text(static_cast<size_t>(size), L'\0');
  if (::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, text.data(), size) != size) {
    throw WindowsError("cannot convert text from the ANSI code page", ::GetLastError());
  }
  return text;
}

void AnsiToOem(char* data, size_t count) { InChunks(::CharToOemBuffA, data, count); }

void OemToAnsi(char* data, size_t count) { InChunks(::OemToCharBuffA, data, count); }

}  // namespace platform
