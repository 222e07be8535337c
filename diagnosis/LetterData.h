// How often the letters above ASCII occur in each language whose code
// pages the inspection tells apart: data, written by make_letter_data.py
// beside it from Debian's word lists.

#ifndef ZENTROVA_DIAGNOSIS_LETTERDATA_H_
#define ZENTROVA_DIAGNOSIS_LETTERDATA_H_

#include <span>

namespace inspect {

struct LetterShare {
  char32_t Letter;  // lower case
  float Share;      // of all the language's letters above ASCII; the shares add up to 1
};

struct LanguageLetters {
  const char* Code;                      // "ru"
  const char* Name;                      // "Russian"
  std::span<const LetterShare> Letters;  // the most frequent first
};

constexpr int kLanguageCount = 14;

extern const LanguageLetters kLanguages[kLanguageCount];

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_LETTERDATA_H_
