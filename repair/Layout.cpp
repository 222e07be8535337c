#include "repair/Layout.h"

#include <algorithm>
#include <utility>

#include "repair/CellCheck.h"
#include "repair/Records.h"
#include "table/Format.h"

namespace repair {
namespace {

// Whether layout fits the file: every whole record is flagged ' ' or '*'
// and its cells check by their types, and the records end where the file
// does, or at one end marker. Under the header's own lengths a partial
// record or stray bytes may follow them, as in any table cut or written
// past its end. Sets cells_decide when the cells alone rule it out.
bool Fits(platform::File& file, const std::string& header, const inspect::TableReport& report, const Layout& layout,
          const CellRules& rules, bool& cells_decide) {
  const auto length = static_cast<uint64_t>(report.FileLength);
  if (layout.RecordLength == 0 || layout.RecordStart < DescriptorAt(layout.Columns) || layout.RecordStart > length) {
    return false;
  }
  const uint64_t held = (length - layout.RecordStart) / layout.RecordLength;
  const uint64_t rest = length - layout.RecordStart - held * layout.RecordLength;
  const bool claimed = std::cmp_equal(layout.RecordStart, report.HeaderLength) &&
                       std::cmp_equal(layout.RecordLength, report.RecordLength);
  const bool ends = rest == 0 || (rest == 1 && ReadBytes(file, length - 1, 1) == std::string(1, dbf::kEndMarker));
  if (!(ends || claimed) || !FlagsSound(file, layout.RecordStart, layout.RecordLength, held)) return false;
  if (NoBadCells(TallyCells(file, header, report, layout, held, rules))) return true;
  cells_decide = true;
  return false;
}

// The column counts to try: the terminator's, or where there is none those
// the header's lengths give.
std::vector<int> ColumnCounts(const std::string& header, const inspect::TableReport& report) {
  // A terminator written anew would leave out Visual FoxPro's block.
  if (report.NoTerminator() && inspect::IsVisualFoxPro(report.Version)) return {};
  const auto within = [&](int n) { return n <= dbf::kMaxColumns && DescriptorAt(n) <= header.size(); };
  if (!report.NoTerminator()) {
    const auto n = static_cast<int>(report.Columns.size());
    if (!within(n)) return {};
    return {n};
  }
  std::vector<int> counts;
  const int64_t claimed = report.HeaderLength;
  for (const int64_t extra : {0, 1}) {
    const int64_t blocks = claimed - dbf::kHeaderSize - extra;
    if (blocks > 0 && blocks % dbf::kDescriptorSize == 0) {
      counts.push_back(static_cast<int>(blocks / dbf::kDescriptorSize));
    }
  }
  for (int n = 1; within(n); ++n) {
    if (std::cmp_equal(DescriptorRecordLength(header, n), report.RecordLength)) counts.push_back(n);
  }
  std::erase_if(counts, [&](int n) { return !within(n); });
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

}  // namespace

uint64_t DescriptorRecordLength(const std::string& header, int columns) {
  uint64_t length = 1;
  for (int c = 0; c < columns; ++c) {
    length += static_cast<uint8_t>(header[static_cast<size_t>(DescriptorAt(c) + dbf::kWidthOffset)]);
  }
  return length;
}

LayoutChoice ChooseLayout(platform::File& file, const std::string& header, const inspect::TableReport& report,
                          const CellRules& rules) {
  LayoutChoice choice;
  // The descriptors and the header agree: that is the layout, where the
  // records start inside the file (a Visual FoxPro table may end inside its
  // block).
  if (!report.NoTerminator() && !report.HeaderLengthMismatch() && !report.RecordLengthMismatch() &&
      report.Columns.size() <= dbf::kMaxColumns && report.HeaderLength <= report.FileLength) {
    choice.Found = true;
    choice.Chosen = {static_cast<int>(report.Columns.size()), static_cast<uint64_t>(report.HeaderLength),
                     static_cast<uint64_t>(report.RecordLength)};
    return choice;
  }
  // The header's lengths as readings; a negative one gives none.
  std::vector<uint64_t> claimed_starts;
  std::vector<uint64_t> claimed_lengths;
  if (report.HeaderLength >= 0) claimed_starts.push_back(static_cast<uint64_t>(report.HeaderLength));
  if (report.RecordLength >= 0) claimed_lengths.push_back(static_cast<uint64_t>(report.RecordLength));
  std::vector<Layout> own;  // the descriptors' readings
  for (const int n : ColumnCounts(header, report)) {
    // With the terminator, where the inspection expects the records (after
    // Visual FoxPro's block too); without one, right after the descriptors.
    const uint64_t start = report.NoTerminator() ? DescriptorAt(n) : static_cast<uint64_t>(report.ExpectedHeaderLength);
    const uint64_t record_length = DescriptorRecordLength(header, n);
    own.push_back({n, start, record_length});
    // A terminator overwritten where the header's lengths and the
    // descriptors agree on everything else: both give that reading.
    if (report.NoTerminator() && std::cmp_equal(start + 1, report.HeaderLength) &&
        std::cmp_equal(record_length, report.RecordLength)) {
      own.push_back({n, start + 1, record_length});
    }
    std::vector<uint64_t> starts = {start};
    starts.insert(starts.end(), claimed_starts.begin(), claimed_starts.end());
    std::vector<uint64_t> lengths = {record_length};
    lengths.insert(lengths.end(), claimed_lengths.begin(), claimed_lengths.end());
    for (const uint64_t s : starts) {
      for (const uint64_t r : lengths) {
        const Layout layout{n, s, r};
        if (std::find(choice.Fits.begin(), choice.Fits.end(), layout) == choice.Fits.end() &&
            Fits(file, header, report, layout, rules, choice.CellsDecide)) {
          choice.Fits.push_back(layout);
        }
      }
    }
  }
  if (choice.Fits.size() == 1 && std::find(own.begin(), own.end(), choice.Fits[0]) != own.end()) {
    choice.Found = true;
    choice.Chosen = choice.Fits[0];
    choice.Fits.clear();
    return choice;
  }
  choice.Reason = choice.Fits.empty()      ? Item::kNoReadingFits
                  : choice.Fits.size() > 1 ? Item::kReadingsFit
                                           : Item::kHeaderReadingOnly;
  return choice;
}

}  // namespace repair
