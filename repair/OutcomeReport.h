// The reports of one table's repair, in the inspection's two forms: a
// block of text lines (problems start with "! ", the rest with two spaces,
// a blank line ends it) and one JSON object on one line. doc/repair.md
// describes both.

#ifndef ZENTROVA_REPAIR_OUTCOMEREPORT_H_
#define ZENTROVA_REPAIR_OUTCOMEREPORT_H_

#include <string>
#include <string_view>

#include "repair/RepairTable.h"

namespace repair {

// path is the table's name in UTF-8.
std::string OutcomeText(std::string_view path, const Outcome& outcome);
std::string OutcomeJson(std::string_view path, const Outcome& outcome);

// Bytes as hex pairs apart, "0A 00 00 00"; "" for none.
std::string HexBytes(std::string_view bytes);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_OUTCOMEREPORT_H_
