// The fixed code pages on Linux: Windows-1251 as the ANSI code page and
// CP866 as the OEM one, each a complete table from byte to Unicode. Bytes
// 0x00..0x7F are ASCII in both; the tables give the upper halves.

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/CodePages.h"

namespace platform {
namespace {

using UpperHalf = std::array<char32_t, 128>;

// Windows-1251. Byte 0x98 is unassigned there; it maps to U+0098 so that
// every byte has a character and the table stays one to one.
constexpr UpperHalf kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// CP866.
constexpr UpperHalf kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

constexpr char32_t ToUnicode(const UpperHalf& table, uint8_t byte) {
  return byte < 0x80 ? char32_t{byte} : table[byte - 0x80];
}

// The characters of one code page's upper half sorted, each with its byte,
// for the way back from Unicode.
struct ReverseEntry {
  char32_t unicode;
  uint8_t byte;
};
using ReverseTable = std::array<ReverseEntry, 128>;

constexpr ReverseTable MakeReverse(const UpperHalf& table) {
  ReverseTable reverse{};
  for (int i = 0; i < 128; ++i) reverse[i] = {table[i], static_cast<uint8_t>(0x80 + i)};
  std::sort(reverse.begin(), reverse.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
  return reverse;
}

constexpr ReverseTable kWindows1251Reverse = MakeReverse(kWindows1251);
constexpr ReverseTable kCp866Reverse = MakeReverse(kCp866);

constexpr uint8_t kUnmapped = '?';

constexpr uint8_t FromUnicode(const ReverseTable& reverse, char32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  const auto* it = std::lower_bound(reverse.begin(), reverse.end(), c,
                                    [](const ReverseEntry& e, char32_t v) { return e.unicode < v; });
  return it != reverse.end() && it->unicode == c ? it->byte : kUnmapped;
}

using ByteMap = std::array<uint8_t, 256>;

constexpr ByteMap MakeByteMap(const UpperHalf& from, const ReverseTable& to) {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) map[b] = FromUnicode(to, ToUnicode(from, static_cast<uint8_t>(b)));
  return map;
}

constexpr ByteMap kAnsiToOem = MakeByteMap(kWindows1251, kCp866Reverse);
constexpr ByteMap kOemToAnsi = MakeByteMap(kCp866, kWindows1251Reverse);

// Each byte's character, looked up in one step: through the ANSI code page,
// or from the OEM code page through the ANSI one, which is the same as the
// two conversions one after the other.
using WideMap = std::array<wchar_t, 256>;

constexpr WideMap MakeWideMap(const ByteMap& first) {
  WideMap map{};
  for (int b = 0; b < 256; ++b) map[b] = static_cast<wchar_t>(ToUnicode(kWindows1251, first[b]));
  return map;
}

constexpr ByteMap MakeIdentity() {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) map[b] = static_cast<uint8_t>(b);
  return map;
}

constexpr WideMap kAnsiToUnicode = MakeWideMap(MakeIdentity());
constexpr WideMap kOemToUnicode = MakeWideMap(kOemToAnsi);

void Translate(const ByteMap& map, char* data, size_t count) {
  for (size_t i = 0; i < count; ++i) data[i] = static_cast<char>(map[static_cast<uint8_t>(data[i])]);
}

void Widen(const WideMap& map, const char* data, size_t count, wchar_t* out) {
  for (size_t i = 0; i < count; ++i) out[i] = map[static_cast<uint8_t>(data[i])];
}

}  // namespace

std::string UnicodeToAnsi(std::wstring_view text) {
  std::string bytes(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[i] = static_cast<char>(FromUnicode(kWindows1251Reverse, static_cast<char32_t>(text[i])));
  }
  return bytes;
}

size_t DecodeBytes(std::string_view bytes, bool use_oem, wchar_t* out) {
  const size_t oem = use_oem ? LengthBeforeZero(bytes) : 0;
  Widen(kOemToUnicode, bytes.data(), oem, out);
  Widen(kAnsiToUnicode, bytes.data() + oem, bytes.size() - oem, out + oem);
  return bytes.size();
}

void AnsiToOem(char* data, size_t count) { Translate(kAnsiToOem, data, count); }

void OemToAnsi(char* data, size_t count) { Translate(kOemToAnsi, data, count); }

}  // namespace platform
