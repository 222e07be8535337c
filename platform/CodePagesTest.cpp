// The ANSI and OEM code pages of the platform and the class's conversions
// on top of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/CodePages.h"
#include "table/TextCodec.h"

using namespace std::string_literals;

namespace {

std::string AllBytes() {
  std::string bytes(256, '\0');
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
  return bytes;
}

TEST(CodePagesTest, AnsiRoundTripsEveryByte) {
  const std::string bytes = AllBytes();
  const std::wstring text = platform::AnsiToUnicode(bytes);
  ASSERT_EQ(256u, text.size());
  EXPECT_EQ(bytes, platform::UnicodeToAnsi(text));
}

TEST(CodePagesTest, CyrillicLettersRoundTripThroughOem) {
  // Every Cyrillic letter of the ANSI page exists in the OEM page too.
  std::wstring letters;
  for (wchar_t c = L'А'; c <= L'я'; ++c) letters += c;
  letters += L"Ёё";
  std::string bytes = platform::UnicodeToAnsi(letters);
  const std::string ansi = bytes;
  platform::AnsiToOem(bytes.data(), bytes.size());
  EXPECT_NE(ansi, bytes);
  platform::OemToAnsi(bytes.data(), bytes.size());
  EXPECT_EQ(ansi, bytes);
  EXPECT_EQ(letters, platform::AnsiToUnicode(bytes));
}

TEST(CodePagesTest, KnownBytes) {
  // 'А' is 0xC0 in Windows-1251 and 0x80 in CP866; 'я' is 0xFF and 0xEF.
  EXPECT_EQ("\xC0\xFF", platform::UnicodeToAnsi(L"Ая"));
  std::string bytes = "\xC0\xFF";
  platform::AnsiToOem(bytes.data(), bytes.size());
  EXPECT_EQ("\x80\xEF", bytes);
  // A character neither page has, and a byte with no counterpart.
  EXPECT_EQ("?", platform::UnicodeToAnsi(L"€\x4E2D").substr(1));
  std::string box_drawing = "\xB0";  // '░' in CP866, absent from Windows-1251
  platform::OemToAnsi(box_drawing.data(), box_drawing.size());
  ASSERT_EQ(1u, box_drawing.size());
  EXPECT_GT(0x80, static_cast<unsigned char>(box_drawing[0])) << "no Windows-1251 letter stands for it";
#ifndef _WIN32
  // Windows picks an ASCII look-alike ('-'); the fixed tables say '?'.
  EXPECT_EQ("?", box_drawing);
#endif
}

TEST(CodePagesTest, UnicodeToAnsiKeepsOneBytePerCharacter) {
  // No look-alikes: 'ä' is not 'a'. A character beyond the 16-bit range is
  // one wchar_t on Linux and two on Windows; either way each becomes '?'.
  const std::wstring text = L"\u00E4\U0001F600x";
  EXPECT_EQ(std::string(text.size() - 1, '?') + "x", platform::UnicodeToAnsi(text));
}

TEST(CodePagesTest, OemConversionStopsAtFirstZero) {
  std::string bytes = "\xC0\xC1\0\xC0\xC1"s;
  dbf::AnsiToOemInPlace(bytes);
  EXPECT_EQ("\x80\x81\0\xC0\xC1"s, bytes);
  dbf::OemToAnsiInPlace(bytes);
  EXPECT_EQ("\xC0\xC1\0\xC0\xC1"s, bytes);
}

// The two conversions one after the other: OEM to ANSI on the bytes
// before the first zero byte, then ANSI to Unicode.
std::wstring TwoSteps(std::string bytes, bool use_oem) {
  if (use_oem) platform::OemToAnsi(bytes.data(), std::min(bytes.find('\0'), bytes.size()));
  return platform::AnsiToUnicode(bytes);
}

TEST(CodePagesTest, DecodingInOnePassMatchesTheTwoSteps) {
  const std::string upper = AllBytes().substr(1);
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"every byte but zero", upper},
      {"a zero in the middle", upper + '\0' + upper},
      {"zeros first and last", '\0' + upper + '\0'},
      {"two zeros apart", upper.substr(0, 100) + '\0' + upper.substr(100) + '\0' + upper},
      {"nothing", ""},
  };
  for (int b = 0; b < 256; ++b) cases.push_back({"byte " + std::to_string(b), std::string(1, static_cast<char>(b))});
  for (const Case& c : cases) {
    for (bool oem : {true, false}) {
      const std::wstring expected = TwoSteps(c.bytes, oem);
      EXPECT_EQ(expected, platform::DecodeBytes(c.bytes, oem)) << c.name << " oem " << oem;
      // Into a buffer: the characters it returns, nothing written past them.
      std::wstring out(c.bytes.size() + 1, L'#');
      out.resize(platform::DecodeBytes(c.bytes, oem, out.data()) + 1);
      EXPECT_EQ(expected + L'#', out) << c.name << " oem " << oem;
    }
  }
}

TEST(CodePagesTest, DecodingFromOemGivesItsCharacters) {
  // CP866 as such, not only as the composition: 'А' 0x80, 'п' 0xAF, 'р'
  // 0xE0, 'Ё' 0xF0; in Windows-1251 the same bytes are "ЂЇар".
  EXPECT_EQ(L"АпрЁ", platform::DecodeBytes("\x80\xAF\xE0\xF0", true));
  EXPECT_EQ(L"ЂЇар", platform::DecodeBytes("\x80\xAF\xE0\xF0", false));
  EXPECT_EQ(L"A\0Ђ"s, platform::DecodeBytes("A\0\x80"s, true));
}

TEST(CodePagesTest, EncodeAndDecodeText) {
  EXPECT_EQ("\x8F\xE0\xA8", dbf::EncodeText(L"При", true));
  EXPECT_EQ("\xCF\xF0\xE8", dbf::EncodeText(L"При", false));
  EXPECT_EQ(L"При", platform::DecodeBytes("\x8F\xE0\xA8", true));
  EXPECT_EQ(std::wstring(L"A\0B", 3), platform::DecodeBytes("A\0B"s, true));
}

#ifndef _WIN32
// The character of every byte of Windows-1251 and CP866, as written by
// tests/data/make_codepage_data.py from Python's codecs.
struct ExpectedPages {
  std::array<char32_t, 256> ansi{};
  std::array<char32_t, 256> oem{};
};

ExpectedPages LoadExpectedPages() {
  ExpectedPages pages;
  std::array<bool, 512> seen{};
  std::ifstream in(ZENTROVA_CODEPAGE_DATA);
  if (!in) throw std::runtime_error("cannot read " ZENTROVA_CODEPAGE_DATA);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string page;
    unsigned byte = 0, unicode = 0;
    fields >> page >> std::hex >> byte >> unicode;
    if (!fields || byte > 0xFF || (page != "1251" && page != "866")) throw std::runtime_error("bad line: " + line);
    (page == "1251" ? pages.ansi : pages.oem)[byte] = unicode;
    seen[(page == "1251" ? 0 : 256) + byte] = true;
  }
  if (!std::all_of(seen.begin(), seen.end(), [](bool b) { return b; })) {
    throw std::runtime_error("a byte is missing from " ZENTROVA_CODEPAGE_DATA);
  }
  return pages;
}

// The byte of page that stands for c, or '?' when there is none.
unsigned ByteOf(const std::array<char32_t, 256>& page, char32_t c) {
  const auto it = std::find(page.begin(), page.end(), c);
  return it == page.end() ? '?' : static_cast<unsigned>(it - page.begin());
}

std::string Hex(unsigned byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

TEST(CodePagesTest, FixedTablesMatchTheIndependentExpectation) {
  const ExpectedPages pages = LoadExpectedPages();
  const std::string bytes = AllBytes();

  const std::wstring text = platform::AnsiToUnicode(bytes);
  ASSERT_EQ(256u, text.size());
  std::string to_oem = bytes;
  platform::AnsiToOem(to_oem.data(), to_oem.size());
  std::string to_ansi = bytes;
  platform::OemToAnsi(to_ansi.data(), to_ansi.size());

  for (unsigned b = 0; b < 256; ++b) {
    EXPECT_EQ(pages.ansi[b], static_cast<char32_t>(text[b])) << "ANSI to Unicode " << Hex(b);
    const std::wstring character(1, static_cast<wchar_t>(pages.ansi[b]));
    EXPECT_EQ(std::string(1, static_cast<char>(b)), platform::UnicodeToAnsi(character)) << "Unicode to ANSI " << Hex(b);
    EXPECT_EQ(ByteOf(pages.oem, pages.ansi[b]), static_cast<unsigned char>(to_oem[b])) << "ANSI to OEM " << Hex(b);
    EXPECT_EQ(ByteOf(pages.ansi, pages.oem[b]), static_cast<unsigned char>(to_ansi[b])) << "OEM to ANSI " << Hex(b);
    const std::wstring from_oem = platform::DecodeBytes(std::string(1, static_cast<char>(b)), true);
    ASSERT_EQ(1u, from_oem.size()) << Hex(b);
    EXPECT_EQ(pages.ansi[ByteOf(pages.ansi, pages.oem[b])], static_cast<char32_t>(from_oem[0]))
        << "OEM to Unicode in one pass " << Hex(b);
  }
}
#endif

}  // namespace
