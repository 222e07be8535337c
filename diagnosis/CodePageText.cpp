/*
 * Puts finished code page evidence into one line of words. EvidenceSummary picks the sentence by
 * the reason in Why, and MismatchText sets a declared page against the suggestion; both use
 * SuggestionText for the suggested reading. Nothing is weighed again here, but the wording relies
 * on the order WeighCodePages gives Readings.
 */
#include "diagnosis/CodePageText.h"

#include <cstdio>

#include "diagnosis/ReportText.h"

namespace inspect {
namespace {

std::string N(int64_t value) { return std::to_string(value); }

// Rounds to a whole number, so 99.6 shows as "100 %" and 0.4 as "0 %".
std::string Percent(double score) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f %%", score);
  return text;
}

// The pages of a reading, the first with its name and score, the others
// that read the text alike after it.
std::string PagesText(const PageReading& reading) {
  std::string text = PageText(reading.CodePages[0]) + " " + Percent(reading.Score);
  for (size_t i = 1; i < reading.CodePages.size(); ++i) {
    // Pages 437, 850 and 865 end as ", alike in 850, 865" after the first page's name and score.
    text += (i == 1 ? ", alike in " : ", ") + N(reading.CodePages[i]);
  }
  return text;
}

// What the high bytes read as in reading.
std::string ReadingText(const PageReading& r) {
  // UTF-8 needs its own wording because the counters hold other things for it, such as cut-off
  // characters in Punctuation.
  if (r.CodePages[0] == kUtf8CodePage) {
    std::string text = CountText(r.Letters, "byte") + " of valid characters";
    if (r.Punctuation > 0) text += ", " + N(r.Punctuation) + " of characters a cell's end cuts short";
    if (r.Other > 0) text += ", " + N(r.Other) + " not UTF-8";
    return text;
  }
  const std::string script = *r.Script != '\0' ? std::string(r.Script) + " " : "";
  // The short form needs a single script: a mix leaves Script empty and gets the detailed counts,
  // as does a reading without letters.
  if (r.Punctuation == 0 && r.Other == 0 && r.ScriptMixes == 0 && r.CaseBreaks == 0 && !script.empty()) {
    return "all " + script + "letters in words";
  }
  std::string text = CountText(r.Letters, script + "letter");
  if (r.Punctuation > 0) text += ", " + N(r.Punctuation) + " punctuation";
  if (r.Other > 0) text += ", " + CountText(r.Other, "other sign");
  if (r.ScriptMixes > 0) text += ", " + N(r.ScriptMixes) + " beside a letter of another script";
  if (r.CaseBreaks > 0) text += ", " + CountText(r.CaseBreaks, "small letter") + " before a capital";
  return text;
}

// The reading suggested, how its bytes read, the next best, and the
// repair that declares it.
std::string SuggestionText(const CodePageEvidence& e) {
  // Call only when something is suggested, as the pointer is dereferenced unchecked.
  const PageReading& best = *e.Suggestion();
  std::string text = PagesText(best) + ": " + CountText(e.HighBytes, "high byte") + ", " + ReadingText(best);
  for (const PageReading& next : e.Readings) {
    // Finds the best reading after the suggestion by address, since both refer to elements of
    // e.Readings.
    if (&next != &best) {
      text += "; next " + PageText(next.CodePages[0]) + " " + Percent(next.Score);
      break;
    }
  }
  const int declarable = DeclarableSuggestion(e);
  // The page declared can differ from the one named first, when only a later page of the group has
  // a driver.
  if (declarable != 0) text += "; zentrova-repair --code-page=auto declares " + N(declarable);
  return text;
}

}  // namespace

std::string PageText(int code_page) {
  const std::string_view name = CodePageName(code_page);
  if (code_page == kUtf8CodePage) return std::string(name);
  return N(code_page) + (name.empty() ? "" : " (" + std::string(name) + ")");
}

std::string EvidenceSummary(const CodePageEvidence& e) {
  const std::string bytes = CountText(e.HighBytes, "high byte");
  switch (e.Why) {
    case NoSuggestion::kNone:
      return "reads as " + SuggestionText(e);
    case NoSuggestion::kNoHighBytes:
      return "no high bytes: ASCII reads alike in every code page";
    case NoSuggestion::kFewHighBytes:
      return bytes + ", too few to tell the code page";
    // This reason arises only when UTF-8 failed and stands last, so the first two readings are the
    // two groups that were compared.
    case NoSuggestion::kClose:
      return bytes + ", read about as well in " + PageText(e.Readings[0].CodePages[0]) + " " +
             Percent(e.Readings[0].Score) + " as in " + PageText(e.Readings[1].CodePages[0]) + " " +
             Percent(e.Readings[1].Score) + ": no code page suggested";
    case NoSuggestion::kNoLanguage:
      return bytes + ", read as the words of no language: the best, " + PageText(e.Readings[0].CodePages[0]) + ", " +
             Percent(e.Readings[0].Score) + "; no code page suggested";
  }
  return "";
}

// Needs both a suggestion and a reading that holds declared, as neither pointer is checked;
// DeclaredPageMismatch returning true for the same arguments guarantees both.
std::string MismatchText(const CodePageEvidence& e, int declared) {
  return "declared " + PageText(declared) + " " + Percent(ReadingOf(e, declared)->Score) + ", reads as " +
         SuggestionText(e);
}

}  // namespace inspect
