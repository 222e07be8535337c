// The text conversions every platform builds the same way on its own
// one-pass decoding.

#include "platform/CodePages.h"

#include <cstring>

namespace platform {

std::wstring AnsiToUnicode(std::string_view bytes) { return DecodeBytes(bytes, false); }

std::wstring DecodeBytes(std::string_view bytes, bool use_oem) {
  std::wstring text(bytes.size(), L'\0');
  text.resize(DecodeBytes(bytes, use_oem, text.data()));
  return text;
}

size_t LengthBeforeZero(std::string_view bytes) {
  const void* zero = std::memchr(bytes.data(), 0, bytes.size());
  return zero == nullptr ? bytes.size() : static_cast<size_t>(static_cast<const char*>(zero) - bytes.data());
}

}  // namespace platform
