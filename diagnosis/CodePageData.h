// The single-byte code pages the text of a table is weighed against: the
// character of each byte above 0x7F, what kind of character it is, and its
// lower-case form. The tables are data, written by make_code_page_data.py
// beside them from Python's codecs.

#ifndef ZENTROVA_DIAGNOSIS_CODEPAGEDATA_H_
#define ZENTROVA_DIAGNOSIS_CODEPAGEDATA_H_

#include <cstdint>

namespace inspect {

enum class CharacterKind : uint8_t {
  kOther,        // box drawing, a symbol, a control, or a byte the page leaves undefined
  kPunctuation,  // punctuation real text holds: quotes, dashes, the no-break space, the numero sign
  kLatinUpper,
  kLatinLower,
  kCyrillicUpper,
  kCyrillicLower,
  kGreekUpper,
  kGreekLower,
};

struct PageCharacter {
  char32_t Character;  // 0 for a byte the page leaves undefined
  char32_t Lower;      // the lower-case form of a letter; the character itself otherwise
  CharacterKind Kind;
};

struct CodePageTable {
  int Number;               // the code page's Windows identifier: 866, 1251, 20866 for KOI8-R
  const char* Name;         // "OEM Russian"
  PageCharacter High[128];  // bytes 0x80 to 0xFF
};

constexpr int kCodePageCount = 13;

// In the order in which pages that read a text alike are named.
extern const CodePageTable kCodePageTables[kCodePageCount];

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_CODEPAGEDATA_H_
