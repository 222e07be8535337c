// The one table file each fuzz input is written to. It lives in memory,
// behind the platform layer's file service, unless the environment
// variable ZENTROVA_FUZZ_ON_DISK is set to a non-empty value: then it is a
// real file in a folder of its own under the temporary folder, removed when
// the process ends, and the process may not write files past 16 MB. The
// replay of the corpus on real files uses that.

#ifndef ZENTROVA_FUZZ_TABLEFILE_H_
#define ZENTROVA_FUZZ_TABLEFILE_H_

#include <cstdint>
#include <string>

namespace fuzz_support {

using Bytes = std::string;

// Files may not pass this size, in memory or on disk: a write beyond it
// fails with std::system_error, so a row the header claims far beyond the
// end of the file cannot make one of terabytes.
constexpr uint64_t kFileSizeCap = uint64_t{16} << 20;

// The table file's path as the class takes it.
const std::wstring& TablePath();

// Replaces the table file's content.
void WriteTable(const Bytes& bytes);

Bytes ReadTable();
uint64_t TableLength();

}  // namespace fuzz_support

#endif  // ZENTROVA_FUZZ_TABLEFILE_H_
