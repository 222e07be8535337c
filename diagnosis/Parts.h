// Work split into parts that run on several threads at once, each part
// writing only what is its own, so that the results can be put together in
// the parts' order and come out as they would on one thread.

#ifndef ZENTROVA_DIAGNOSIS_PARTS_H_
#define ZENTROVA_DIAGNOSIS_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <functional>

namespace inspect {

// The least bytes of records a part holds: fewer are read sooner than a
// thread starts.
constexpr int64_t kLeastPartBytes = int64_t{4} << 20;

// How many parts count records of record_length bytes (at least 1) make:
// at most threads, at least 1, and else of at least kLeastPartBytes each.
size_t PartsFor(int64_t count, int64_t record_length, unsigned threads);

// The first item of part (from 0) when count items are split into parts
// of as nearly equal size as can be; FirstOf(parts, ...) is count.
int64_t FirstOf(size_t part, size_t parts, int64_t count);

// Calls work(part) once for each part from 0 to parts - 1, on parts
// threads, the calling thread among them. Threads the system does not
// start are done without: the threads that did start, or the calling
// thread alone, do their parts. Returns when every part has ended; then
// rethrows the failure of the first part (in the parts' order) that threw.
void RunParts(size_t parts, const std::function<void(size_t)>& work);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_PARTS_H_
