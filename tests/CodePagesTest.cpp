// The ANSI and OEM code pages of the platform and the class's conversions
// on top of them.

#include <gtest/gtest.h>

#include <string>

#include "../platform/Platform.h"
#include "../table/TextCodec.h"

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

TEST(CodePagesTest, EncodeAndDecodeText) {
  EXPECT_EQ("\x8F\xE0\xA8", dbf::EncodeText(L"При", true));
  EXPECT_EQ("\xCF\xF0\xE8", dbf::EncodeText(L"При", false));
  EXPECT_EQ(L"При", dbf::DecodeText("\x8F\xE0\xA8", true));
  EXPECT_EQ(std::wstring(L"A\0B", 3), dbf::DecodeText("A\0B"s, true));
}

}  // namespace
