// Which code page a table's text is in, weighed from the bytes above 0x7F
// of its text cells (TextBytes.h): for each candidate page, how those bytes
// read there: as letters of one script inside words, with case patterns
// that make sense, at the frequencies of a language the page serves; and
// whether they form UTF-8 throughout. doc/inspect.md says how the evidence
// is weighed and what it cannot tell apart.

#ifndef ZENTROVA_DIAGNOSIS_CODEPAGEEVIDENCE_H_
#define ZENTROVA_DIAGNOSIS_CODEPAGEEVIDENCE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "diagnosis/TextBytes.h"

namespace inspect {

// UTF-8's number among the code pages, as Windows names it.
constexpr int kUtf8CodePage = 65001;

// Why no code page is suggested.
enum class NoSuggestion {
  kNone,          // one is suggested
  kNoHighBytes,   // the text is ASCII: every page reads it alike
  kFewHighBytes,  // too few bytes above 0x7F to tell
  kClose,         // two pages that give different letters read about as well
  kNoLanguage,    // no page reads the bytes as the letters of a language
};

// The pages that read the text alike (the same character for every byte
// it holds), and how well.
struct PageReading {
  std::vector<int> CodePages;  // the best first; where equal, in the order of kCodePageTables
  double Score = 0;            // 0 to 100: how well the bytes read as words of the language
  double Weight = 0;           // the log-likelihood of the bytes read so, in nats; the higher the better
  std::string_view Language;   // the code of the language that fits best, "" for UTF-8
  int64_t Letters = 0;         // high bytes read as letters (for UTF-8: bytes of valid characters)
  int64_t Punctuation = 0;     // read as punctuation (for UTF-8: bytes of characters the cell's end cuts short)
  int64_t Other = 0;           // read as anything else (for UTF-8: bytes that are not UTF-8)
  int64_t ScriptMixes = 0;     // letters side by side with a letter of another script
  int64_t CaseBreaks = 0;      // a small letter right before a capital
  const char* Script = "";     // "Latin", "Cyrillic", "Greek" or "" for UTF-8 and for a mix
};

struct CodePageEvidence {
  int64_t HighBytes = 0;
  NoSuggestion Why = NoSuggestion::kNoHighBytes;
  // Every reading, the best first (for UTF-8 first when it is suggested).
  std::vector<PageReading> Readings;
  // The suggested reading's index in Readings; -1 when none.
  int Suggested = -1;

  const PageReading* Suggestion() const { return Suggested >= 0 ? &Readings[static_cast<size_t>(Suggested)] : nullptr; }
};

// Weighs the text's bytes against every candidate page.
CodePageEvidence WeighCodePages(const TextTally& text);

// The reason's name in JSON: "no-high-bytes", "few-high-bytes", "close",
// "no-language"; "" for kNone.
std::string_view NoSuggestionName(NoSuggestion why);

// The first page of the suggestion that a language driver declares; 0
// when none is suggested or no driver declares one of its pages (KOI8-R,
// UTF-8).
int DeclarableSuggestion(const CodePageEvidence& evidence);

// The name of a candidate page ("OEM Russian", "UTF-8"); "" for another.
std::string_view CodePageName(int code_page);

// The reading that holds code_page, nullptr when none.
const PageReading* ReadingOf(const CodePageEvidence& evidence, int code_page);

// True when the table declares code_page, a candidate page, and the
// evidence suggests a page that gives other letters.
bool DeclaredPageMismatch(const CodePageEvidence& evidence, int code_page);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_CODEPAGEEVIDENCE_H_
