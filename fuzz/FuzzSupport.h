// What the fuzz targets share: the table file each input is written to,
// and the line between the failures the class may report and findings.

#ifndef ZENTROVA_FUZZ_FUZZSUPPORT_H_
#define ZENTROVA_FUZZ_FUZZSUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz_support {

using Bytes = std::string;

// The path of this process's table file, in a folder of its own under the
// temporary folder, removed when the process ends.
const std::string& TablePath();
std::wstring WideTablePath();

// Replaces the table file's content.
void WriteTable(const Bytes& bytes);
Bytes ReadTable();

// Runs step. An exception the class's contract names (std::system_error,
// std::overflow_error, std::out_of_range, std::invalid_argument) ends the
// step and is reported by a false result; any other exception is a
// finding and aborts the process.
bool Guarded(const std::function<void()>& step);

// Aborts with the message when condition is false.
void Check(bool condition, const char* message);

}  // namespace fuzz_support

#endif  // ZENTROVA_FUZZ_FUZZSUPPORT_H_
