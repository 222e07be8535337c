// Where a table's records lie when its header's lengths or its terminator
// disagree with its descriptors: the readings the header and the
// descriptors offer, and whether exactly one of them fits the file.

#ifndef ZENTROVA_REPAIR_LAYOUT_H_
#define ZENTROVA_REPAIR_LAYOUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "diagnosis/Inspect.h"
#include "platform/Env.h"
#include "repair/Items.h"
#include "table/Format.h"

namespace repair {

// One reading of the file: the first Columns descriptors are the columns,
// and the records of RecordLength bytes start at RecordStart.
struct Layout {
  int Columns = 0;
  uint64_t RecordStart = 0;
  uint64_t RecordLength = 0;
  friend bool operator==(const Layout&, const Layout&) = default;
};

struct LayoutChoice {
  bool Found = false;  // Chosen is the layout of the mended table
  Layout Chosen;
  // Otherwise: the readings that fit (none, several, or one that only the
  // header's claims give), and the refusal that says why none is taken.
  std::vector<Layout> Fits;
  Item Reason = Item::kNoReadingFits;
  // A reading that fits by its flags and its end had cells that do not
  // check: the cells decided between the readings.
  bool CellsDecide = false;
};

struct CellRules;

// The layout of the table that report describes, header holding the
// file's first bytes up to the end of the descriptors the header can
// claim. Where the header's lengths agree with the descriptors and the
// terminator is in place, that layout. Otherwise every reading of the
// column count (the one the terminator gives, else those the header's
// lengths give), the record start (the header's, or right after the
// descriptors and terminator) and the record length (the header's, or the
// descriptors' sum) is tried. A reading fits only when every whole record
// under it is flagged ' ' or '*', its cells check by their types (against
// rules), and the records end where the file does or at one end marker;
// under the header's own lengths a partial record or stray bytes may follow
// them. Found only when exactly one reading fits and it is the descriptors'
// own: the one the terminator gives, or where there is none, records right
// after the descriptors, or after the byte where the header's lengths and
// the descriptors put the terminator. Throws std::system_error when the
// file cannot be read.
LayoutChoice ChooseLayout(platform::File& file, const std::string& header, const inspect::TableReport& report,
                          const CellRules& rules);

// The descriptors' record length: 1 for the flag and the widths of the
// first columns descriptors in header.
uint64_t DescriptorRecordLength(const std::string& header, int columns);

// Where the descriptor of column (from 0) starts, and so where the
// descriptors of that many columns end.
constexpr uint64_t DescriptorAt(int column) {
  return dbf::kHeaderSize + uint64_t{dbf::kDescriptorSize} * static_cast<uint64_t>(column);
}

}  // namespace repair

#endif  // ZENTROVA_REPAIR_LAYOUT_H_
