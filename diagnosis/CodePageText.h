// The evidence of the text's code page in words, as the text report and
// the repair's refusal give it.

#ifndef ZENTROVA_DIAGNOSIS_CODEPAGETEXT_H_
#define ZENTROVA_DIAGNOSIS_CODEPAGETEXT_H_

#include <string>

#include "diagnosis/CodePageEvidence.h"

namespace inspect {

// "866 (OEM Russian)", "UTF-8"; the number alone for a page not weighed.
std::string PageText(int code_page);

// What the evidence suggests and why, or why it suggests nothing: "reads as
// 866 (OEM Russian) 100 %: 1529 high bytes, all Cyrillic letters in words;
// next 737 (OEM Greek) 34 %", "4 high bytes, too few to tell the code
// page". Names the repair's --code-page=auto where it would declare the
// suggestion.
std::string EvidenceSummary(const CodePageEvidence& evidence);

// The declared page's score beside the suggestion: "declared 1252 (Windows
// Western) 0 %, reads as ...". declared must be among the readings.
std::string MismatchText(const CodePageEvidence& evidence, int declared);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_CODEPAGETEXT_H_
