// Mended tables for the tests of the writing, with their bytes put
// together independently of the writer.

#ifndef ZENTROVA_TESTING_WRITERFIXTURES_H_
#define ZENTROVA_TESTING_WRITERFIXTURES_H_

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "repair/MendedTable.h"
#include "testing/TestSupport.h"

namespace testing_support {

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& folder);

// A table of 3 MiB and some bytes, more than one chunk of the writer's, in
// a pattern that shows a byte out of place.
Bytes BigOriginal();

// Mends as a diagnosis would make them for bytes: a new header, the rest
// up to tail bytes before the end, an end marker; the tail and a stretch
// in the middle cut off.
repair::MendedTable Mends(const Bytes& bytes, uint64_t tail);

// The new file and the side file that Mends(bytes, tail) give, byte by
// byte.
Bytes MendedBytes(const Bytes& bytes, uint64_t tail);
Bytes CutBytes(const Bytes& bytes, uint64_t tail);

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_WRITERFIXTURES_H_
