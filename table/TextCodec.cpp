#include "TextCodec.h"

#include <cstring>

#include "../platform/Platform.h"

namespace dbf {
namespace {

size_t LengthBeforeZero(const std::string& bytes) {
  const void* zero = std::memchr(bytes.data(), 0, bytes.size());
  return zero == nullptr ? bytes.size() : static_cast<size_t>(static_cast<const char*>(zero) - bytes.data());
}

}  // namespace

std::string ToAnsi(std::wstring_view text) { return platform::UnicodeToAnsi(text); }

std::wstring FromAnsi(std::string_view bytes) { return platform::AnsiToUnicode(bytes); }

void AnsiToOemInPlace(std::string& bytes) { platform::AnsiToOem(bytes.data(), LengthBeforeZero(bytes)); }

void OemToAnsiInPlace(std::string& bytes) { platform::OemToAnsi(bytes.data(), LengthBeforeZero(bytes)); }

std::wstring DecodeText(std::string bytes, bool use_oem) {
  if (use_oem) OemToAnsiInPlace(bytes);
  return FromAnsi(bytes);
}

std::string EncodeText(std::wstring_view text, bool use_oem) {
  std::string bytes = ToAnsi(text);
  if (use_oem) AnsiToOemInPlace(bytes);
  return bytes;
}

}  // namespace dbf
