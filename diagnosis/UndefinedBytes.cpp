/*
 * Looks the code page up in a short list of gaps and turns the bytes found into flags, so that a
 * caller tests a byte by indexing.
 */
#include "diagnosis/UndefinedBytes.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace inspect {
namespace {

struct Gaps {
  int CodePage;
  std::initializer_list<uint8_t> Bytes;
};

// From the code pages' published tables of byte to character.
const Gaps kGaps[] = {
    {1250, {0x81, 0x83, 0x88, 0x90, 0x98}},
    {1251, {0x98}},
    {1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
    {1253, {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF}},
    {1254, {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}},
};

}  // namespace

ByteSet UndefinedBytes(int code_page) {
  // The braces clear every flag, so a page missing from kGaps returns all false; 1251 sets only
  // set[0x98].
  ByteSet set{};
  const auto* gaps =
      std::find_if(std::begin(kGaps), std::end(kGaps), [code_page](const Gaps& g) { return g.CodePage == code_page; });
  if (gaps != std::end(kGaps)) {
    for (const uint8_t byte : gaps->Bytes) set[byte] = true;
  }
  return set;
}

}  // namespace inspect
