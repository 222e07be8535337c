// The mend of numbers padded with zero bytes, as a database framework
// writes them: the zero bytes after each such number become blanks, and
// nothing else changes.

#ifndef ZENTROVA_REPAIR_NULPADDING_H_
#define ZENTROVA_REPAIR_NULPADDING_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "diagnosis/Cells.h"

namespace repair {

// The rewrite of whole records of record_length bytes (columns as
// CellColumns gives them) that turns into blanks the zero bytes after the
// number of each N and F cell the cell check calls kNulPadded, in the live
// records (flagged ' '). A cell the check calls anything else keeps its
// bytes.
std::function<void(char*, size_t)> BlankNulPadding(uint64_t record_length, std::vector<inspect::CellColumn> columns);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_NULPADDING_H_
