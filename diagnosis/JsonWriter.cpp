#include "diagnosis/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace inspect {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The bytes a character of this first byte takes in UTF-8, 0 for a byte
// no character starts with (a continuation byte, an overlong start, or one
// beyond U+10FFFF).
size_t SequenceLength(uint8_t first) {
  if (first < 0x80) return 1;
  if (first < 0xC2) return 0;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  if (first < 0xF5) return 4;
  return 0;
}

// Whether byte can follow the first byte of a character as its second:
// the ranges that leave out overlong forms, surrogates and code points
// beyond U+10FFFF.
bool FitsSecond(uint8_t first, uint8_t byte) {
  switch (first) {
    case 0xE0:
      return byte >= 0xA0 && byte <= 0xBF;
    case 0xED:
      return byte >= 0x80 && byte <= 0x9F;
    case 0xF0:
      return byte >= 0x90 && byte <= 0xBF;
    case 0xF4:
      return byte >= 0x80 && byte <= 0x8F;
    default:
      return byte >= 0x80 && byte <= 0xBF;
  }
}

bool IsContinuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// The escape of an ASCII byte inside a string, or "" when it stands as it
// is.
std::string_view EscapeOf(uint8_t byte) {
  static constexpr std::string_view kControls[0x20] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  if (byte < 0x20) return kControls[byte];
  if (byte == '"') return "\\\"";
  if (byte == '\\') return "\\\\";
  return {};
}

// The most bytes a text of size bytes takes escaped: a control character
// takes six ("\\u0000"), a byte that is no UTF-8 three (U+FFFD).
constexpr size_t kMostEscaped = 6;

// Writes text escaped, without the quotes, at out, which has room for
// kMostEscaped bytes a byte of text; returns the end of what it wrote. A
// byte that cannot go on the character begun before it ends that
// character as one U+FFFD and is taken afresh; a byte no character starts
// with is one U+FFFD, and so is a character the text ends inside.
char* WriteEscaped(char* out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const uint8_t first = bytes[i];
    if (first >= 0x20 && first < 0x80 && first != '"' && first != '\\') {
      *out++ = static_cast<char>(first);
      ++i;
      continue;
    }
    if (first < 0x80) {
      const std::string_view escape = EscapeOf(first);
      out = std::copy(escape.begin(), escape.end(), out);
      ++i;
      continue;
    }
    const size_t length = SequenceLength(first);
    size_t good = length == 0 ? 0 : 1;
    if (good == 1 && i + 1 < size && FitsSecond(first, bytes[i + 1])) {
      good = 2;
      while (good < length && i + good < size && IsContinuation(bytes[i + good])) ++good;
    }
    if (length != 0 && good == length) {
      out = std::copy(text.data() + i, text.data() + i + length, out);
      i += length;
      continue;
    }
    out = std::copy(kReplacement.begin(), kReplacement.end(), out);
    // A byte no character starts with is taken up by its U+FFFD; otherwise
    // the bytes that began the character are, and the one after them is
    // read afresh.
    i += good == 0 ? 1 : good;
  }
  return out;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t length = SequenceLength(bytes[i]);
    if (length == 0 || length > text.size() - i || !FitsSecond(bytes[i], bytes[i + 1])) return false;
    for (size_t k = 2; k < length; ++k) {
      if (!IsContinuation(bytes[i + k])) return false;
    }
    i += length;
  }
  return true;
}

JsonWriter::JsonWriter(std::string buffer) : text_(std::move(buffer)) { Start(); }

void JsonWriter::Start() {
  const size_t used = text_.size();
  text_.resize(text_.capacity());
  at_ = text_.data() + used;
  end_ = text_.data() + text_.size();
}

void JsonWriter::Grow(size_t count) {
  const auto used = static_cast<size_t>(at_ - text_.data());
  if (count > text_.max_size() - used) throw std::length_error("JSON text too long");
  text_.resize(std::max({used + count, 2 * text_.size(), size_t{1024}}));
  at_ = text_.data() + used;
  end_ = text_.data() + text_.size();
}

std::string JsonWriter::Take() {
  text_.resize(static_cast<size_t>(at_ - text_.data()));
  std::string taken = std::move(text_);
  text_ = std::string();
  Start();
  after_value_ = false;
  return taken;
}

void JsonWriter::String(std::string_view text) {
  if (text.size() > (text_.max_size() - 3) / kMostEscaped) throw std::length_error("JSON text too long");
  char* out = Room(3 + kMostEscaped * text.size());
  if (after_value_) *out++ = ',';
  *out++ = '"';
  out = WriteEscaped(out, text);
  *out++ = '"';
  at_ = out;
  after_value_ = true;
}

void JsonWriter::Real(double value) {
  // The shortest digits that read back as the value, in the library's own
  // form (1.0, 0.25, 1e-05; null for what is no number).
  Put(nlohmann::json(value).dump(), after_value_, true);
}

}  // namespace inspect
