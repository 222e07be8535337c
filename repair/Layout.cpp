#include "repair/Layout.h"

#include <algorithm>

#include "repair/Records.h"
#include "table/Format.h"

namespace repair {
namespace {

constexpr int kWidthOffset = 16;  // of a column's width within its descriptor

int64_t DescriptorsEnd(int columns) { return dbf::kHeaderSize + int64_t{dbf::kDescriptorSize} * columns; }

bool Fits(platform::File& file, const inspect::TableReport& report, const Layout& layout) {
  const int64_t length = report.FileLength;
  if (layout.RecordLength <= 0 || layout.RecordStart < DescriptorsEnd(layout.Columns) || layout.RecordStart > length) {
    return false;
  }
  const int64_t held = (length - layout.RecordStart) / layout.RecordLength;
  const int64_t rest = length - layout.RecordStart - held * layout.RecordLength;
  if (rest > 1) return false;
  if (rest == 1 && ReadBytes(file, static_cast<uint64_t>(length - 1), 1) != std::string(1, dbf::kEndMarker)) {
    return false;
  }
  return FlagsSound(file, layout.RecordStart, layout.RecordLength, held);
}

// The column counts to try: the terminator's, or where there is none those
// the header's lengths give.
std::vector<int> ColumnCounts(const std::string& header, const inspect::TableReport& report) {
  // A terminator written anew would leave out Visual FoxPro's block.
  if (report.NoTerminator() && inspect::IsVisualFoxPro(report.Version)) return {};
  if (!report.NoTerminator()) {
    const auto n = static_cast<int>(report.Columns.size());
    if (n > dbf::kMaxColumns || DescriptorsEnd(n) > static_cast<int64_t>(header.size())) return {};
    return {n};
  }
  std::vector<int> counts;
  const int64_t claimed = report.HeaderLength;
  for (const int64_t extra : {0, 1}) {
    const int64_t blocks = claimed - dbf::kHeaderSize - extra;
    if (blocks > 0 && blocks % dbf::kDescriptorSize == 0)
      counts.push_back(static_cast<int>(blocks / dbf::kDescriptorSize));
  }
  for (int n = 1; n <= dbf::kMaxColumns && DescriptorsEnd(n) <= static_cast<int64_t>(header.size()); ++n) {
    if (DescriptorRecordLength(header, n) == report.RecordLength) counts.push_back(n);
  }
  std::erase_if(counts,
                [&](int n) { return n > dbf::kMaxColumns || DescriptorsEnd(n) > static_cast<int64_t>(header.size()); });
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

}  // namespace

int64_t DescriptorRecordLength(const std::string& header, int columns) {
  int64_t length = 1;
  for (int c = 0; c < columns; ++c) {
    length += static_cast<uint8_t>(header[static_cast<size_t>(DescriptorsEnd(c) + kWidthOffset)]);
  }
  return length;
}

LayoutChoice ChooseLayout(platform::File& file, const std::string& header, const inspect::TableReport& report) {
  LayoutChoice choice;
  // The descriptors and the header agree: that is the layout, where the
  // records start inside the file (a Visual FoxPro table may end inside its
  // block).
  if (!report.NoTerminator() && !report.HeaderLengthMismatch() && !report.RecordLengthMismatch() &&
      report.Columns.size() <= dbf::kMaxColumns && report.HeaderLength <= report.FileLength) {
    choice.Found = true;
    choice.Chosen = {static_cast<int>(report.Columns.size()), report.HeaderLength, report.RecordLength};
    return choice;
  }
  std::vector<Layout> own;  // the descriptors' readings
  for (const int n : ColumnCounts(header, report)) {
    // With the terminator, where the inspection expects the records (after
    // Visual FoxPro's block too); without one, right after the descriptors.
    const int64_t start = report.NoTerminator() ? DescriptorsEnd(n) : report.ExpectedHeaderLength;
    const int64_t record_length = DescriptorRecordLength(header, n);
    own.push_back({n, start, record_length});
    for (const int64_t s : {start, int64_t{report.HeaderLength}}) {
      for (const int64_t r : {record_length, int64_t{report.RecordLength}}) {
        const Layout layout{n, s, r};
        if (std::find(choice.Fits.begin(), choice.Fits.end(), layout) == choice.Fits.end() &&
            Fits(file, report, layout)) {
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
  choice.Reason = choice.Fits.empty()      ? "no reading of the header and the descriptors fits the file"
                  : choice.Fits.size() > 1 ? "more than one reading of the header and the descriptors fits the file"
                                           : "the records fit the header's lengths, which the descriptors do not give";
  return choice;
}

}  // namespace repair
