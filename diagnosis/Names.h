// The small tables of names the reports use: version bytes, language
// drivers, column types and the reasons for a refusal. doc/inspect.md
// lists them.

#ifndef ZENTROVA_DIAGNOSIS_NAMES_H_
#define ZENTROVA_DIAGNOSIS_NAMES_H_

#include <cstdint>
#include <string_view>

#include "diagnosis/Inspect.h"

namespace inspect {

// The name of a version byte, or "unknown".
std::string_view VersionName(uint8_t version);

// The code page of a language driver byte (see LanguageDrivers.h); 0 for
// 0 ("not declared") and for a byte no list names.
int CodePage(uint8_t language_driver);

// True for the column type letters of the known variants of the format.
bool IsKnownType(uint8_t type);

// The reason's name in JSON ("" for kNone) and its words in the text.
std::string_view RefusalName(Refusal refusal);
std::string_view RefusalText(Refusal refusal);

// "present", "missing" or "misplaced".
std::string_view EndMarkerName(EndMarker marker);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_NAMES_H_
