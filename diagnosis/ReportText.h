// The human report of one table: a block of lines, the first naming the
// table, then one finding per line. Lines that report a problem start
// with "! ", the others with two spaces; a blank line ends the block.
// Names (the path, a column's name) and the system's words are escaped:
// see doc/inspect.md.

#ifndef ZENTROVA_DIAGNOSIS_REPORTTEXT_H_
#define ZENTROVA_DIAGNOSIS_REPORTTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnosis/Inspect.h"

namespace inspect {

// path is the table's name in UTF-8.
std::string TextReport(std::string_view path, const TableReport& report);

// Text as the report's lines show it, control characters as \xNN: for
// other programs' reports of the same tables.
std::string ShownText(std::string_view text);

// A count and the thing counted, agreeing: "0 bytes", "1 byte", "2 bytes"
// (thing + "s" for any count but 1).
std::string CountText(int64_t count, std::string_view thing);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_REPORTTEXT_H_
