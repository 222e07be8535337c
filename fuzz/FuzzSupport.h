// What the fuzz targets share: the line between the failures the class may
// report and findings.

#ifndef ZENTROVA_FUZZ_FUZZSUPPORT_H_
#define ZENTROVA_FUZZ_FUZZSUPPORT_H_

#include <functional>
#include <string>

namespace fuzz_support {

// Runs step. An exception the class's contract names (std::system_error,
// std::overflow_error, std::out_of_range, std::invalid_argument) ends the
// step and is reported by a false result; any other exception is a
// finding and aborts the process.
bool Guarded(const std::function<void()>& step);

// Aborts with the message when condition is false.
void Check(bool condition, const char* message);

// What the readers must give for bytes of the file, made the long way
// round, apart from the one-pass decoding they use: the OEM conversion
// of the bytes before the first zero when use_oem, then ANSI to Unicode.
std::wstring DecodeInTwoSteps(std::string bytes, bool use_oem);

}  // namespace fuzz_support

#endif  // ZENTROVA_FUZZ_FUZZSUPPORT_H_
