// The inspection's cell check over a table's records as a reading of the
// file lays them out, where it may differ from the header's.

#ifndef ZENTROVA_REPAIR_CELLCHECK_H_
#define ZENTROVA_REPAIR_CELLCHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/Cells.h"
#include "diagnosis/Inspect.h"
#include "platform/Env.h"
#include "repair/Layout.h"

namespace repair {

// What the cells are checked against: the language driver the mended table
// declares, and whether records whose flag is neither ' ' nor '*' count as
// live.
struct CellRules {
  uint8_t Driver = 0;
  bool OddLive = false;
  unsigned Threads = 1;  // the most threads that read a big table's records at once
};

// The tallies of the cells of the held records under layout, one per
// column of it, header holding its descriptors, against the code page of
// rules.Driver and the memo file the inspection found. Where the inspection
// checked these very cells they are its own; else the records are read
// again, on up to rules.Threads threads for a big table (file must then
// take reads from several threads at once). Throws std::system_error when
// the file cannot be read.
std::vector<inspect::CellTally> TallyCells(platform::File& file, const std::string& header,
                                           const inspect::TableReport& report, const Layout& layout, uint64_t held,
                                           const CellRules& rules);

// The first columns descriptors of header as the cell check takes them,
// in a table of version.
std::vector<inspect::CellColumn> CellColumns(const std::string& header, uint8_t version, int columns);

// True when no tally has a bad cell.
bool NoBadCells(const std::vector<inspect::CellTally>& tallies);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_CELLCHECK_H_
