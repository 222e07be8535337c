// What both reports say alike: the warnings of a table by name, its exit
// status, and its texts in UTF-8.

#ifndef ZENTROVA_DIAGNOSIS_FINDINGS_H_
#define ZENTROVA_DIAGNOSIS_FINDINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "diagnosis/Inspect.h"

namespace inspect {

// The names of the table's warnings, the problems a user must act on, in
// the order of doc/inspect.md; "column" stands for any warning about a
// column, "cells" for bad cells in any column.
std::vector<std::string_view> TableWarnings(const TableReport& report);

// The names of the table's notes: facts worth knowing that are not
// problems, and do not change the status.
std::vector<std::string_view> TableNotes(const TableReport& report);

// Whether any column has bad cells, cells outside the memo file, cells of
// '*', numbers followed by blanks, empty dates of zeros, numbers in
// exponent notation, numbers followed by zero bytes.
bool AnyBadCells(const TableReport& report);
bool AnyOutsideMemo(const TableReport& report);
bool AnyOverflow(const TableReport& report);
bool AnyLeftAligned(const TableReport& report);
bool AnyZeroDate(const TableReport& report);
bool AnyExponent(const TableReport& report);
bool AnyNulPadded(const TableReport& report);

// The code page the language driver declares, when the text can be
// weighed against it: 0 when none is declared or the byte is not known.
int DeclaredCodePage(const TableReport& report);

// Whether the text's code page is noted (the table declares none and its
// text has bytes above 0x7F) and whether the declared one reads markedly
// worse than another.
bool TextCodePageNoted(const TableReport& report);
bool CodePageMismatch(const TableReport& report);

// A cell's bytes as both reports show them: printable ASCII as it is but
// the backslash and the double quote, every other byte as \xNN.
std::string CellBytesText(const std::string& bytes);

// The names of a column's warnings.
std::vector<std::string_view> ColumnWarningNames(const ColumnWarnings& warnings);

// 2 when the checker would write "0", 1 when the table opens with
// warnings, 0 when it is sound.
int Status(const TableReport& report);

// The last-update date as YYYY-MM-DD, or "" when it is not a real date.
std::string DateText(const TableReport& report);

// The column type as its letter, or 0xNN when it is not a printable
// character.
std::string TypeText(uint8_t type);

// Wide text, as the file services and the code pages give it, in UTF-8.
// A UTF-16 surrogate that is not one of a pair keeps its own three bytes,
// which are not UTF-8: the JSON shows them as U+FFFD, the text as \xNN.
std::string Utf8(const std::wstring& text);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_FINDINGS_H_
