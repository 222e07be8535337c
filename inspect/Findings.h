// What both reports say alike: the warnings of a table by name, its exit
// status, and its texts in UTF-8.

#ifndef ZENTROVA_INSPECT_FINDINGS_H_
#define ZENTROVA_INSPECT_FINDINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "inspect/Inspect.h"

namespace inspect {

// The names of the table's warnings, in the order of doc/inspect.md;
// "column" stands for any warning about a column.
std::vector<std::string_view> TableWarnings(const TableReport& report);

// The names of a column's warnings.
std::vector<std::string_view> ColumnWarningNames(const ColumnWarnings& warnings);

// 2 when the checker would write "0", 1 when the table opens with
// warnings, 0 when it is sound.
int Status(const TableReport& report);

// The last-update date as YYYY-MM-DD, or "" when its month or day is out
// of range.
std::string DateText(const TableReport& report);

// The column type as its letter, or 0xNN when it is not a printable
// character.
std::string TypeText(uint8_t type);

// Wide text, as the file services and the code pages give it, in UTF-8.
// A UTF-16 surrogate that is not one of a pair keeps its own three bytes,
// which are not UTF-8: the JSON shows them as U+FFFD, the text as \xNN.
std::string Utf8(const std::wstring& text);

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_FINDINGS_H_
