/*
 * Scores how a text's high bytes read under each candidate code page and decides whether one
 * reading stands out enough to be suggested. WeighCodePages drives the work: ReadAs weighs the
 * tally through each table page against the languages that page serves, ReadAlike merges pages
 * this text cannot tell apart, and the sorted groups then face up to three tests in turn. UTF-8 is
 * judged separately by IsUtf8 and, when it passes, leads without facing those tests. The per-byte
 * log-likelihoods sit in one shared Model, built on first use and only read afterwards. The
 * lookups at the end work on finished evidence.
 */
#include "diagnosis/CodePageEvidence.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "diagnosis/CodePageData.h"
#include "diagnosis/LanguageDrivers.h"
#include "diagnosis/LetterData.h"

namespace inspect {
namespace {

// A language is served by a page that has each of its letters of at least
// this share.
constexpr float kServedShare = 0.01F;

// The likelihood of a byte read as a letter foreign to the language, as
// punctuation, and as anything else; and what a letter beside one of
// another script, and a small letter right before a capital, cost, in nats.
constexpr double kForeignLetter = 1e-4;
// The weights add these as logarithms: ln 1e-4 is about -9.2, ln 0.02 about -3.9 and ln 1e-6 about
// -13.8, so one stray symbol costs as much as three or four punctuation bytes.
constexpr double kPunctuation = 0.02;
constexpr double kOther = 1e-6;
// Both costs come off a page's weight once per occurrence whatever the language, so they separate
// pages but not the languages of one page.
constexpr double kScriptMixCost = 4.0;
constexpr double kCaseBreakCost = 3.0;

// Below this many high bytes the evidence is too thin to name a page.
constexpr int64_t kLeastHighBytes = 8;
// The least share of the high bytes that the best reading reads as letters:
// below it the bytes are no text of a language.
constexpr double kLeastLetters = 0.5;
// How much likelier the suggested reading must be than the best one that
// gives other letters, in nats.
constexpr double kLeastMargin = 8.0;

// UTF-8 is suggested when its valid characters that are text number at
// least this many and at least this share of them, and at most this
// share of the high bytes is not UTF-8.
constexpr int64_t kLeastUtf8Characters = 3;
// Of 20 valid characters at least 18 must be text, and of 500 high bytes at most 5 may be invalid.
constexpr double kLeastUtf8TextShare = 0.9;
constexpr double kMostUtf8Invalid = 0.01;

// The values index by_script in ReadAs, so its size of 4 has to follow any script added here.
enum class Script { kNone, kLatin, kCyrillic, kGreek };

Script ScriptOf(CharacterKind kind) {
  switch (kind) {
    case CharacterKind::kLatinUpper:
    case CharacterKind::kLatinLower:
      return Script::kLatin;
    case CharacterKind::kCyrillicUpper:
    case CharacterKind::kCyrillicLower:
      return Script::kCyrillic;
    case CharacterKind::kGreekUpper:
    case CharacterKind::kGreekLower:
      return Script::kGreek;
    default:
      return Script::kNone;
  }
}

bool IsUpper(CharacterKind kind) {
  return kind == CharacterKind::kLatinUpper || kind == CharacterKind::kCyrillicUpper ||
         kind == CharacterKind::kGreekUpper;
}

// Upper and lower are tested apart because punctuation and symbols are neither; one is not the
// negation of the other.
bool IsLower(CharacterKind kind) {
  return kind == CharacterKind::kLatinLower || kind == CharacterKind::kCyrillicLower ||
         kind == CharacterKind::kGreekLower;
}

const char* ScriptName(Script script) {
  switch (script) {
    case Script::kLatin:
      return "Latin";
    case Script::kCyrillic:
      return "Cyrillic";
    case Script::kGreek:
      return "Greek";
    case Script::kNone:
      break;
  }
  return "";
}

// The log-likelihood of each byte of each page read as each language, made
// once from the data.
struct Model {
  // Languages that a page does not serve still get their likelihoods filled in; ReadAs skips them
  // by this flag.
  std::array<std::array<bool, kLanguageCount>, kCodePageCount> Served{};
  std::array<std::array<std::array<float, 128>, kLanguageCount>, kCodePageCount> LogLikelihood{};
  std::array<double, kLanguageCount> Entropy{};  // of the language's letters, in nats
};

// A letter the language does not list gives 0, which MakeModel replaces with kForeignLetter, since
// the logarithm of 0 would be minus infinity.
float Share(const LanguageLetters& language, char32_t letter) {
  for (const LetterShare& s : language.Letters) {
    if (s.Letter == letter) return s.Share;
  }
  return 0;
}

// Matches on the lower-case form, so a page that has only the capital of a letter still counts as
// having it. Letters rarer than kServedShare may be absent without ruling the language out.
bool Serves(const CodePageTable& page, const LanguageLetters& language) {
  return std::all_of(language.Letters.begin(), language.Letters.end(), [&](const LetterShare& s) {
    return s.Share < kServedShare ||
           std::any_of(std::begin(page.High), std::end(page.High), [&](const PageCharacter& c) {
             return ScriptOf(c.Kind) != Script::kNone && c.Lower == s.Letter;
           });
  });
}

Model MakeModel() {
  Model model;
  for (int l = 0; l < kLanguageCount; ++l) {
    double entropy = 0;
    // Entropy is the sum of -p ln p: two letters of share 0.5 each give about 0.69 nats. Listed
    // shares must be above 0, as a zero would turn the sum into NaN.
    for (const LetterShare& s : kLanguages[l].Letters) entropy -= s.Share * std::log(static_cast<double>(s.Share));
    model.Entropy[l] = entropy;
  }
  for (int p = 0; p < kCodePageCount; ++p) {
    const CodePageTable& page = kCodePageTables[p];
    for (int l = 0; l < kLanguageCount; ++l) {
      model.Served[p][l] = Serves(page, kLanguages[l]);
      for (int b = 0; b < 128; ++b) {
        const PageCharacter& c = page.High[b];
        double likelihood = kOther;
        if (c.Kind == CharacterKind::kPunctuation) {
          likelihood = kPunctuation;
        } else if (ScriptOf(c.Kind) != Script::kNone) {
          // Capitals are looked up by their lower-case form, so a word in capitals weighs the same
          // as in small letters.
          const float share = Share(kLanguages[l], c.Lower);
          likelihood = share > 0 ? share : kForeignLetter;
        }
        model.LogLikelihood[p][l][b] = static_cast<float>(std::log(likelihood));
      }
    }
  }
  return model;
}

// Building inside a function-local static happens once, even with several threads calling, and
// waits until the first call, so it does not depend on the order in which globals are initialized.
const Model& TheModel() {
  static const Model model = MakeModel();
  return model;
}

// How one page reads the text.
PageReading ReadAs(int p, const TextTally& text, const std::vector<TextTally::Pair>& pairs) {
  const CodePageTable& page = kCodePageTables[p];
  const Model& model = TheModel();
  PageReading reading;
  reading.CodePages.push_back(page.Number);
  std::array<int64_t, 4> by_script{};
  for (int b = 0; b < 128; ++b) {
    const auto byte = static_cast<uint8_t>(0x80 + b);
    const int64_t count = text.Count(byte);
    if (count == 0) continue;
    const CharacterKind kind = page.High[b].Kind;
    const Script script = ScriptOf(kind);
    if (script == Script::kNone) {
      (kind == CharacterKind::kPunctuation ? reading.Punctuation : reading.Other) += count;
      continue;
    }
    reading.Letters += count;
    // Slot 0, for kNone, stays 0 because bytes that are not letters have already been skipped.
    by_script[static_cast<size_t>(script)] += count;
    // ASCII letters are Latin.
    if (script != Script::kLatin) {
      // These counters cover ASCII neighbours only; neighbours that are both high bytes are
      // handled by the pairs loop below, so no contact is counted in both places.
      reading.ScriptMixes +=
          text.AfterUpper(byte) + text.AfterLower(byte) + text.BeforeUpper(byte) + text.BeforeLower(byte);
    }
    if (IsUpper(kind)) reading.CaseBreaks += text.AfterLower(byte);
    if (IsLower(kind)) reading.CaseBreaks += text.BeforeUpper(byte);
  }
  for (const TextTally::Pair& pair : pairs) {
    // Both bytes of a pair must be 0x80 or above, or the index would fall outside High.
    const CharacterKind first = page.High[pair.First - 0x80].Kind;
    const CharacterKind second = page.High[pair.Second - 0x80].Kind;
    const Script a = ScriptOf(first);
    const Script b = ScriptOf(second);
    // A letter next to punctuation or a symbol is neither a script mix nor a case break.
    if (a == Script::kNone || b == Script::kNone) continue;
    if (a != b) reading.ScriptMixes += pair.Count;
    if (IsLower(first) && IsUpper(second)) reading.CaseBreaks += pair.Count;
  }
  // The script is named only if one script holds all the letters. With 5 Cyrillic and 1 Greek, the
  // largest count is 5 of 6 and Script stays empty.
  const auto most = std::max_element(by_script.begin(), by_script.end());
  if (*most == reading.Letters && reading.Letters > 0)
    reading.Script = ScriptName(static_cast<Script>(most - by_script.begin()));

  const double penalty = static_cast<double>(reading.ScriptMixes) * kScriptMixCost +
                         static_cast<double>(reading.CaseBreaks) * kCaseBreakCost;
  bool any = false;
  for (int l = 0; l < kLanguageCount; ++l) {
    if (!model.Served[p][l]) continue;
    double weight = -penalty;
    for (int b = 0; b < 128; ++b) {
      const int64_t count = text.Count(static_cast<uint8_t>(0x80 + b));
      if (count != 0) weight += static_cast<double>(count) * model.LogLikelihood[p][l][b];
    }
    // Weights are sums of logarithms of likelihoods, less penalties, so the default Weight of 0
    // would beat them. The flag lets the first served language replace it.
    if (!any || weight > reading.Weight) {
      any = true;
      reading.Weight = weight;
      reading.Language = kLanguages[l].Code;
      // Text with exactly the language's letter shares averages minus its entropy per byte, so
      // adding the entropy brings a perfect fit to 0 and a score of 100. A reading 0.5 nats per
      // byte worse scores 100 * e^-0.5, about 61. The cap at 0 keeps text made of very frequent
      // letters from passing 100. HighBytes must not be 0 here.
      const double per_byte = weight / static_cast<double>(text.HighBytes()) + model.Entropy[l];
      reading.Score = 100.0 * std::exp(std::min(0.0, per_byte));
    }
  }
  return reading;
}

// Compares only bytes that occur in the text, so pages with quite different tables can still read
// a short text alike.
bool ReadAlike(int p, int q, const TextTally& text) {
  for (int b = 0; b < 128; ++b) {
    if (text.Count(static_cast<uint8_t>(0x80 + b)) != 0 &&
        kCodePageTables[p].High[b].Character != kCodePageTables[q].High[b].Character) {
      return false;
    }
  }
  return true;
}

// Weight stays 0 and is not comparable with the table pages' weights, which is why this reading is
// never sorted among them. For 2 bytes of valid characters and 1 cut byte out of 3, the score is
// 100. HighBytes must not be 0.
PageReading ReadAsUtf8(const TextTally& text) {
  PageReading reading;
  reading.CodePages.push_back(kUtf8CodePage);
  reading.Letters = text.Utf8Bytes();
  reading.Punctuation = text.Utf8CutBytes();
  reading.Other = text.Utf8Invalid();
  reading.Score =
      100.0 * static_cast<double>(reading.Letters + reading.Punctuation) / static_cast<double>(text.HighBytes());
  return reading;
}

// Bytes of a character cut short by a cell's end are not held against UTF-8 here; only invalid
// ones are.
bool IsUtf8(const TextTally& text) {
  return text.Utf8TextCharacters() >= kLeastUtf8Characters &&
         static_cast<double>(text.Utf8TextCharacters()) >=
             kLeastUtf8TextShare * static_cast<double>(text.Utf8Characters()) &&
         static_cast<double>(text.Utf8Invalid()) <= kMostUtf8Invalid * static_cast<double>(text.HighBytes());
}

}  // namespace

CodePageEvidence WeighCodePages(const TextTally& text) {
  CodePageEvidence evidence;
  evidence.HighBytes = text.HighBytes();
  // Leaves Readings empty and Why at kNoHighBytes, and keeps the divisions by HighBytes further
  // down from dividing by 0.
  if (evidence.HighBytes == 0) return evidence;

  // The pages in groups that read the text alike; each group as its best
  // page reads it.
  const std::vector<TextTally::Pair> pairs = text.Pairs();
  std::vector<PageReading> pages;
  // Index p in pages matches index p in kCodePageTables, which the grouping below relies on.
  for (int p = 0; p < kCodePageCount; ++p) pages.push_back(ReadAs(p, text, pairs));
  std::vector<bool> placed(kCodePageCount, false);
  std::vector<PageReading> groups;
  for (int p = 0; p < kCodePageCount; ++p) {
    if (placed[p]) continue;
    std::vector<int> members;
    // Starting at p puts p itself in the group, so members is never empty. Comparing with p alone
    // is enough: pages that agree with p on each byte used also agree with each other.
    for (int q = p; q < kCodePageCount; ++q) {
      if (!placed[q] && ReadAlike(p, q, text)) {
        placed[q] = true;
        members.push_back(q);
      }
    }
    // The best first; stable, so that equals keep the tables' order.
    std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return pages[a].Weight > pages[b].Weight; });
    // Members can differ in weight although their characters agree, because they may serve
    // different languages. The group takes its score, language and counts from the best member.
    PageReading group = pages[members[0]];
    for (size_t m = 1; m < members.size(); ++m) group.CodePages.push_back(pages[members[m]].CodePages[0]);
    groups.push_back(std::move(group));
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const PageReading& a, const PageReading& b) { return a.Weight > b.Weight; });

  const bool utf8 = IsUtf8(text);
  // The UTF-8 reading is placed by the IsUtf8 verdict, first or last, so Readings always has at
  // least two entries once there are high bytes.
  if (utf8) evidence.Readings.push_back(ReadAsUtf8(text));
  evidence.Readings.insert(evidence.Readings.end(), groups.begin(), groups.end());
  if (!utf8) evidence.Readings.push_back(ReadAsUtf8(text));

  // The tests run from the most basic to the finest, and the first that fails gives the reason.
  // UTF-8 skips them: three two-byte characters are only 6 high bytes, fewer than kLeastHighBytes,
  // yet can be enough for it.
  if (!utf8) {
    if (evidence.HighBytes < kLeastHighBytes) {
      evidence.Why = NoSuggestion::kFewHighBytes;
    } else if (static_cast<double>(groups[0].Letters) < kLeastLetters * static_cast<double>(evidence.HighBytes)) {
      evidence.Why = NoSuggestion::kNoLanguage;
    } else if (groups.size() > 1 && groups[0].Weight - groups[1].Weight < kLeastMargin) {
      evidence.Why = NoSuggestion::kClose;
    }
  }
  // Why still holding its initial value here means that no test objected, not that the text is
  // ASCII. The suggestion is then index 0: UTF-8 if it passed, otherwise the best group.
  if (evidence.Why == NoSuggestion::kNoHighBytes) evidence.Why = NoSuggestion::kNone;
  if (evidence.Why == NoSuggestion::kNone) evidence.Suggested = 0;
  return evidence;
}

std::string_view NoSuggestionName(NoSuggestion why) {
  switch (why) {
    case NoSuggestion::kNone:
      break;
    case NoSuggestion::kNoHighBytes:
      return "no-high-bytes";
    case NoSuggestion::kFewHighBytes:
      return "few-high-bytes";
    case NoSuggestion::kClose:
      return "close";
    case NoSuggestion::kNoLanguage:
      return "no-language";
  }
  return "";
}

std::string_view CodePageName(int code_page) {
  if (code_page == kUtf8CodePage) return "UTF-8";
  for (const CodePageTable& page : kCodePageTables) {
    if (page.Number == code_page) return page.Name;
  }
  return "";
}

// The pointer leads into evidence.Readings, so it lasts only as long as that vector is alive and
// unchanged. A page belongs to a single reading, so the first match is the only one.
const PageReading* ReadingOf(const CodePageEvidence& evidence, int code_page) {
  for (const PageReading& reading : evidence.Readings) {
    if (std::find(reading.CodePages.begin(), reading.CodePages.end(), code_page) != reading.CodePages.end()) {
      return &reading;
    }
  }
  return nullptr;
}

int DeclarableSuggestion(const CodePageEvidence& evidence) {
  const PageReading* suggestion = evidence.Suggestion();
  if (suggestion == nullptr) return 0;
  const auto drivers = LanguageDrivers();
  // Pages are tried best first, so a page no driver declares gives way to the next one that reads
  // the text alike.
  for (const int page : suggestion->CodePages) {
    if (std::any_of(drivers.begin(), drivers.end(), [page](const LanguageDriver& d) { return d.CodePage == page; })) {
      return page;
    }
  }
  return 0;
}

// A page that was not weighed has no reading and is never called a mismatch; neither is any page
// when nothing is suggested.
bool DeclaredPageMismatch(const CodePageEvidence& evidence, int code_page) {
  const PageReading* suggestion = evidence.Suggestion();
  return suggestion != nullptr && ReadingOf(evidence, code_page) != nullptr &&
         std::find(suggestion->CodePages.begin(), suggestion->CodePages.end(), code_page) ==
             suggestion->CodePages.end();
}

}  // namespace inspect
