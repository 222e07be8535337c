/*
 * Converts between wide text, one code point per wchar_t, and UTF-8, keeping bytes that are not
 * valid UTF-8. FromUtf8 turns each such byte into a lone low surrogate, which ToUtf8 turns back
 * through Append, so decoded bytes encode to the same bytes again. Other values UTF-8 cannot hold
 * become U+FFFD.
 */
#include "platform/posix/Utf8.h"

#include <cstdint>

namespace platform::posix {
namespace {

constexpr uint32_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF carry undecodable bytes
constexpr uint32_t kReplacement = 0xFFFD;

void Append(std::string& out, uint32_t c) {
  // Must come before the range tests: these values are surrogates too and would end as U+FFFD
  // below. U+DCE9 gives the single byte 0xE9.
  if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
    out += static_cast<char>(c - kEscapeBase);
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    Append(out, kReplacement);
  }
}

// Length of the valid sequence starting at p, or 0.
size_t SequenceLength(const unsigned char* p, size_t left, uint32_t& c) {
  const unsigned char b = p[0];
  size_t n;
  uint32_t min;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, c = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // The minimum refuses overlong forms: C0 80 gives 0, below 0x80. Without the surrogate test ED
  // B2 80 would become U+DC80 and be written back as the one byte 0x80.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t ch : text) Append(out, static_cast<uint32_t>(ch));
  return out;
}

std::wstring FromUtf8(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    uint32_t c = 0;
    size_t n = SequenceLength(p, left, c);
    if (n == 0) {
      // ASCII always decodes, so this byte is at least 0x80 and the sum stays within the escapes.
      // Decoding resumes at the very next byte.
      c = kEscapeBase + p[0];
      n = 1;
    }
    out += static_cast<wchar_t>(c);
    p += n;
    left -= n;
  }
  return out;
}

}  // namespace platform::posix
