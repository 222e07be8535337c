/*
 * Builds a function that walks a buffer record by record and hands the numeric cells of live
 * records to the inspection's own blanking routine.
 */
#include "repair/NulPadding.h"

#include <utility>

#include "table/Format.h"

namespace repair {

std::function<void(char*, size_t)> BlankNulPadding(uint64_t record_length, std::vector<inspect::CellColumn> columns) {
  std::erase_if(columns, [&](const inspect::CellColumn& c) {
    // Offset 0 is the flag, so a cell must start at 1 or later and end within the record; the
    // returned function relies on this.
    return (c.Type != 'N' && c.Type != 'F') || c.Offset < 1 || c.Width <= 0 ||
           static_cast<uint64_t>(c.Offset + c.Width) > record_length;
  });
  // A record length fits in 16 bits: the header says it in two bytes.
  const auto step = static_cast<size_t>(record_length);
  return [step, columns = std::move(columns)](char* bytes, size_t count) {
    // A step of 0 would never advance, and a partial record at the end is left untouched.
    for (size_t at = 0; step > 0 && at + step <= count; at += step) {
      auto* record = reinterpret_cast<uint8_t*>(bytes + at);
      if (record[0] != dbf::kLiveFlag) continue;
      for (const inspect::CellColumn& c : columns) {
        inspect::BlankNulPadding(c.Type, record + static_cast<size_t>(c.Offset), c.Width);
      }
    }
  };
}

}  // namespace repair
