// The machine report of one table: one JSON object on one line. Its
// fields are described in doc/inspect.md.

#ifndef ZENTROVA_DIAGNOSIS_REPORTJSON_H_
#define ZENTROVA_DIAGNOSIS_REPORTJSON_H_

#include <string>
#include <string_view>

#include "diagnosis/Inspect.h"

namespace inspect {

class JsonOut;

// path is the table's name in UTF-8. The line ends in "\n"; bytes that
// are not UTF-8 are replaced by U+FFFD.
std::string JsonReport(std::string_view path, const TableReport& report);

// Appends the same line to line, in its memory where it has room.
void AppendJsonReport(std::string& line, std::string_view path, const TableReport& report);

// The same report's values, given to out one by one as one object.
void PutJsonReport(JsonOut& out, std::string_view path, const TableReport& report);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_REPORTJSON_H_
