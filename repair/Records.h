// The record area of a table read a piece at a time: whole records in
// pieces of about 1 MiB, whatever the size of the table.

#ifndef ZENTROVA_REPAIR_RECORDS_H_
#define ZENTROVA_REPAIR_RECORDS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Env.h"

namespace repair {

// The count bytes of file at offset; fewer at the end of the file. Throws
// std::system_error when the file cannot be read.
std::string ReadBytes(platform::File& file, uint64_t offset, uint64_t count);

// Calls visit(records, count, first) for count whole records of
// record_length bytes (at least 1) at a time, first the number of the first
// from 0, over the count records from start. Throws std::system_error when
// the file cannot be read, std::runtime_error when it ends before them.
void ForEachRecords(platform::File& file, uint64_t start, uint64_t record_length, uint64_t count,
                    const std::function<void(const uint8_t*, uint64_t, uint64_t)>& visit);

// True when every one of the count records from start has the flag ' ' or
// '*'.
bool FlagsSound(platform::File& file, uint64_t start, uint64_t record_length, uint64_t count);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_RECORDS_H_
