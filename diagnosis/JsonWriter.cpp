#include "diagnosis/JsonWriter.h"

#include <charconv>
#include <nlohmann/json.hpp>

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

// Appends text escaped, without the quotes. A byte that cannot go on the
// character begun before it ends that character as one U+FFFD and is
// taken afresh; a byte no character starts with is one U+FFFD, and so is
// a character the text ends inside.
void AppendEscaped(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t plain = 0;  // the start of the bytes not yet appended that stand as they are
  size_t i = 0;
  while (i < size) {
    const uint8_t first = bytes[i];
    if (first < 0x80) {
      const std::string_view escape = EscapeOf(first);
      if (!escape.empty()) {
        out.append(text.data() + plain, i - plain);
        out += escape;
        plain = i + 1;
      }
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
      i += length;
      continue;
    }
    out.append(text.data() + plain, i - plain);
    out += kReplacement;
    // A byte no character starts with is taken up by its U+FFFD; otherwise
    // the bytes that began the character are, and the one after them is
    // read afresh.
    i += good == 0 ? 1 : good;
    plain = i;
  }
  out.append(text.data() + plain, size - plain);
}

// Appends a comma when comma is true, then the value's digits.
template <typename Integer>
void AppendNumber(std::string& out, bool comma, Integer value) {
  char text[24];
  text[0] = ',';
  const auto result = std::to_chars(text + 1, text + sizeof text, value);
  out.append(comma ? text : text + 1, result.ptr);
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

void JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  after_value_ = false;
}

void JsonWriter::EndObject() {
  out_ += '}';
  after_value_ = true;
}

void JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  after_value_ = false;
}

void JsonWriter::EndArray() {
  out_ += ']';
  after_value_ = true;
}

void JsonWriter::Key(std::string_view name) {
  Separate();
  out_ += '"';
  out_.append(name);
  out_.append("\":", 2);
  after_value_ = false;
}

void JsonWriter::String(std::string_view text) {
  Separate();
  out_ += '"';
  AppendEscaped(out_, text);
  out_ += '"';
  after_value_ = true;
}

void JsonWriter::Signed(int64_t value) {
  AppendNumber(out_, after_value_, value);
  after_value_ = true;
}

void JsonWriter::Unsigned(uint64_t value) {
  AppendNumber(out_, after_value_, value);
  after_value_ = true;
}

void JsonWriter::Real(double value) {
  Separate();
  // The shortest digits that read back as the value, in the library's own
  // form (1.0, 0.25, 1e-05; null for what is no number).
  out_ += nlohmann::json(value).dump();
  after_value_ = true;
}

void JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
  after_value_ = true;
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
  after_value_ = true;
}

}  // namespace inspect
