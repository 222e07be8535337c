#include "repair/Plan.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "diagnosis/Cells.h"
#include "diagnosis/CodePageText.h"
#include "diagnosis/LanguageDrivers.h"
#include "diagnosis/Memo.h"
#include "diagnosis/Names.h"
#include "diagnosis/ReportText.h"
#include "repair/CellCheck.h"
#include "repair/Layout.h"
#include "repair/NulPadding.h"
#include "repair/Records.h"
#include "table/Format.h"

namespace repair {
namespace {

// The most header bytes a table with kMaxColumns columns and its terminator
// holds.
constexpr uint64_t kLargestHeader = DescriptorAt(dbf::kMaxColumns) + 1;

template <typename Integer>
std::string N(Integer value) {
  return std::to_string(value);
}

std::string Fixed32(int32_t value) {
  std::string bytes(4, '\0');
  dbf::EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

std::string Fixed16(int16_t value) {
  std::string bytes(2, '\0');
  dbf::EncodeFixed16(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

std::string LayoutText(const Layout& layout) {
  return inspect::CountText(layout.Columns, "column") + ", records of " +
         inspect::CountText(static_cast<int64_t>(layout.RecordLength), "byte") + " from " + N(layout.RecordStart);
}

// The code page the inspection suggests for the text, the one the table
// declares where it is among the pages that read the text alike; 0 when
// none is suggested or no language driver declares it.
int SuggestedCodePage(const inspect::TableReport& report) {
  const inspect::PageReading* suggestion = report.TextCodePage.Suggestion();
  if (report.Cells != inspect::CellsSkipped::kNo || suggestion == nullptr) return 0;
  const int declared = inspect::CodePage(report.LanguageDriver);
  if (std::find(suggestion->CodePages.begin(), suggestion->CodePages.end(), declared) != suggestion->CodePages.end()) {
    return declared;
  }
  return inspect::DeclarableSuggestion(report.TextCodePage);
}

// Why --code-page=auto finds no code page to declare.
std::string NoCodePageText(const inspect::TableReport& report) {
  if (report.Cells != inspect::CellsSkipped::kNo) return "the cells were not checked, so the text was not weighed";
  const std::string evidence = inspect::EvidenceSummary(report.TextCodePage);
  return report.TextCodePage.Suggestion() != nullptr ? evidence + "; no language driver declares it" : evidence;
}

// The plan of one table, made step by step.
class Planner {
 public:
  Planner(platform::File& file, const inspect::TableReport& report, const PlanOptions& options)
      : file_(file), report_(report), options_(options) {
    code_page_ = options.CodePage == kAutoCodePage ? SuggestedCodePage(report) : options.CodePage;
    const bool declared = code_page_ == 0 || inspect::CodePage(report.LanguageDriver) == code_page_;
    driver_ = declared ? report.LanguageDriver : DriverOf(code_page_);
  }

  Plan Make() && {
    if (!report_.HeaderRead) {
      plan_.AddProblem(Item::kShort);
      return std::move(plan_);
    }
    if (options_.CodePage == kAutoCodePage && code_page_ == 0) {
      plan_.AddProblem(Item::kNoCodePage, {NoCodePageText(report_)});
      return std::move(plan_);
    }
    ReadHeader();
    if (OtherDescriptors() || TooManyColumns() || !FindLayout() || !WithinTheHeadersFields()) return std::move(plan_);
    ReadFlags();
    CountRecords();
    CheckOddFlags();
    CheckMemo();
    CheckCells();
    if (!plan_.Refusals.empty()) return std::move(plan_);
    NoteLeft();
    MendHeader();
    AddRecords();
    MendTail();
    return std::move(plan_);
  }

 private:
  // Reads the header and the descriptors it may claim, which the writer
  // compares before it writes. Throws when they are not what the report
  // says.
  void ReadHeader() {
    length_ = file_.Length();
    header_ = ReadBytes(file_, 0, std::min(length_, kLargestHeader));
    const auto* bytes = reinterpret_cast<const uint8_t*>(header_.data());
    if (std::cmp_not_equal(length_, report_.FileLength) || header_.size() < dbf::kHeaderSize ||
        dbf::DecodeFixed32(bytes + dbf::kRecordCountOffset) != report_.RecordCount ||
        dbf::DecodeFixed16(bytes + dbf::kHeaderLengthOffset) != report_.HeaderLength ||
        dbf::DecodeFixed16(bytes + dbf::kRecordLengthOffset) != report_.RecordLength) {
      throw std::runtime_error("the table changed while it was read");
    }
    plan_.Table.OriginalLength = length_;
    // The writer compares all the bytes the mends are made from.
    plan_.Table.OriginalHeader = header_;
  }

  // A table whose columns come from descriptors of another size than
  // dBASE III's, which every mend here is made for.
  bool OtherDescriptors() {
    if (!report_.OtherDescriptors()) return false;
    plan_.AddProblem(Item::kDescriptorSize, {N(report_.DescriptorSize)});
    return true;
  }

  // More columns than the checker takes, whatever the inspection found
  // first (a file that cannot be opened for writing is refused as such
  // before). Without a terminator the scan may have read records as
  // descriptors: a header length within the checker's limit then still
  // gives a reading.
  bool TooManyColumns() {
    const bool too_many =
        report_.Refused == inspect::Refusal::kTooManyColumns || report_.Columns.size() > dbf::kMaxColumns;
    if (!too_many || (report_.NoTerminator() && std::cmp_less_equal(report_.HeaderLength, kLargestHeader))) {
      return false;
    }
    plan_.AddProblem(Item::kTooManyColumns);
    return true;
  }

  bool FindLayout() {
    const LayoutChoice choice = ChooseLayout(file_, header_, report_, {driver_, false, options_.Threads});
    if (!choice.Found) {
      std::string readings;
      for (size_t i = 0; i < choice.Fits.size(); ++i) readings += (i == 0 ? "" : "; ") + LayoutText(choice.Fits[i]);
      plan_.AddProblem(choice.Reason, {readings});
      return false;
    }
    layout_ = choice.Chosen;
    cells_decide_ = choice.CellsDecide;
    held_ = (length_ - layout_.RecordStart) / layout_.RecordLength;
    return true;
  }

  bool WithinTheHeadersFields() {
    if (layout_.RecordLength > static_cast<uint64_t>(std::numeric_limits<int16_t>::max())) {
      plan_.AddProblem(Item::kRecordsTooLong);
      return false;
    }
    if (held_ > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      plan_.AddProblem(Item::kTooManyRecords);
      return false;
    }
    return true;
  }

  // What the flags of the first count records under the layout say: those
  // neither ' ' nor '*' before the first record flagged with the end
  // marker, which ends the records.
  struct FlagTally {
    uint64_t Odd = 0;
    uint64_t FirstOdd = 0;  // the offset of the first such flag
    uint64_t Marker = 0;    // the number (from 0) of the first record flagged 0x1A; count when none is
  };

  FlagTally TallyFlags(uint64_t count) {
    FlagTally tally;
    tally.Marker = count;
    ForEachRecords(file_, layout_.RecordStart, layout_.RecordLength, count,
                   [&](const uint8_t* records, uint64_t n, uint64_t first) {
                     for (uint64_t r = 0; r < n && first + r < tally.Marker; ++r) {
                       const uint8_t flag = records[static_cast<size_t>(r * layout_.RecordLength)];
                       if (flag == dbf::kEndMarker) {
                         tally.Marker = first + r;
                       } else if (flag != dbf::kLiveFlag && flag != dbf::kDeletedFlag && tally.Odd++ == 0) {
                         tally.FirstOdd = layout_.RecordStart + (first + r) * layout_.RecordLength;
                       }
                     }
                   });
    return tally;
  }

  // A reading other than the header's has only sound flags: the layout
  // fits only so.
  void ReadFlags() {
    flags_.Marker = held_;
    if (report_.OddFlags > 0) flags_ = TallyFlags(held_);
    records_ = flags_.Marker;
  }

  // The records the mended table keeps: those before the first record
  // flagged with the end marker, or where the header counts fewer and an
  // option says so, the header's. Refuses where the count claims records
  // past such a flag, and where it counts fewer and no option says which
  // reading to take.
  void CountRecords() {
    const int32_t count = report_.RecordCount;
    if (flags_.Marker < held_ && std::cmp_greater(count, flags_.Marker)) {
      plan_.AddProblem(Item::kRecordsPastMarkerFlag, {N(flags_.Marker + 1), N(count)});
      return;
    }
    if (count < 0 || std::cmp_greater_equal(count, records_)) return;
    if (options_.Count == CountFrom::kHeader) {
      records_ = static_cast<uint64_t>(count);
      if (flags_.Odd > 0) flags_ = TallyFlags(records_);
    } else if (options_.Count == CountFrom::kRefuse) {
      RefuseCountBelowRecords(static_cast<uint64_t>(count));
    }
  }

  // The evidence for each reading of a count below the records: records
  // past it that repeat earlier ones byte for byte, as a compaction leaves
  // them (of the first kSampled past it), and the end marker.
  void RefuseCountBelowRecords(uint64_t count) {
    constexpr uint64_t kSampled = 64;
    const uint64_t rl = layout_.RecordLength;
    const auto width = static_cast<size_t>(rl);  // within the header's two bytes
    const uint64_t sampled = std::min(records_ - count, kSampled);
    const std::string past = ReadBytes(file_, layout_.RecordStart + count * rl, sampled * rl);
    std::unordered_map<std::string_view, uint64_t> wanted;
    for (size_t at = 0; at < past.size(); at += width) ++wanted[std::string_view(past).substr(at, width)];
    uint64_t repeats = 0;
    ForEachRecords(file_, layout_.RecordStart, rl, count, [&](const uint8_t* records, uint64_t n, uint64_t) {
      const std::string_view bytes(reinterpret_cast<const char*>(records), static_cast<size_t>(n * rl));
      for (size_t at = 0; at < bytes.size() && !wanted.empty(); at += width) {
        const auto found = wanted.find(bytes.substr(at, width));
        if (found == wanted.end()) continue;
        repeats += found->second;
        wanted.erase(found);
      }
    });
    const uint64_t end = layout_.RecordStart + held_ * rl;
    const bool marker = ReadBytes(file_, end, 1) == std::string(1, static_cast<char>(dbf::kEndMarker));
    plan_.AddProblem(Item::kCountBelowRecords,
                     {N(count), N(records_), N(repeats), N(sampled), marker ? "one" : "none", N(count), N(records_)});
  }

  void CheckOddFlags() {
    if (flags_.Odd > 0 && options_.Odd == OddFlags::kRefuse) {
      plan_.AddProblem(Item::kOddFlagsUnsaid, {N(flags_.Odd), N(flags_.FirstOdd)});
    }
  }

  // Refuses a table whose memo columns (among the first columns of the
  // table) have no memo file to read, as the inspection found it.
  void CheckMemo() {
    const auto end = report_.Columns.begin() + std::min<std::ptrdiff_t>(layout_.Columns, std::ssize(report_.Columns));
    if (!report_.MemoWanted ||
        std::none_of(report_.Columns.begin(), end, [](const inspect::ColumnReport& c) { return c.Type == 'M'; })) {
      return;
    }
    if (report_.Memo.State == inspect::MemoState::kMissing) {
      plan_.AddProblem(Item::kMemoMissing);
    } else if (report_.Memo.State == inspect::MemoState::kUnreadable) {
      plan_.AddProblem(Item::kMemoUnreadable, {report_.Memo.Detail});
    }
  }

  bool OddLive() const { return flags_.Odd > 0 && options_.Odd == OddFlags::kLive; }

  // Refuses the table when a held record has a bad cell.
  void CheckCells() {
    tallies_ = TallyCells(file_, header_, report_, layout_, records_, {driver_, OddLive(), options_.Threads});
    int64_t count = 0;
    int64_t first_record = std::numeric_limits<int64_t>::max();
    size_t first_column = 0;
    for (size_t c = 0; c < tallies_.size(); ++c) {
      if (tallies_[c].Bad == 0) continue;
      count += tallies_[c].Bad;
      if (tallies_[c].FirstBad[0].Record < first_record) {
        first_record = tallies_[c].FirstBad[0].Record;
        first_column = c;
      }
    }
    // Where the cells decided between the readings of the lengths, a bad
    // one may belong to a reading other than the one taken: the table is
    // refused. Elsewhere the layout does not rest on them, and they are
    // left as they are.
    if (count == 0) return;
    plan_.AddProblem(cells_decide_ ? Item::kBadCells : Item::kBadCellsLeft,
                     {N(count), N(first_column + 1), N(first_record)});
  }

  // The problems of the inspection that no mend takes away, for the first
  // columns of the table (the descriptors before the terminator, or where
  // the terminator is put in, those before it).
  void NoteLeft() {
    if (report_.Refused == inspect::Refusal::kReadOnly) plan_.AddProblem(Item::kReadOnly);
    if (report_.DateInvalid()) plan_.AddProblem(Item::kDateInvalid);
    for (size_t c = 0; c < std::min(report_.Columns.size(), static_cast<size_t>(layout_.Columns)); ++c) {
      const inspect::ColumnWarnings& w = report_.Columns[c].Warnings;
      const std::string column = N(c + 1);
      if (w.UnknownType) plan_.AddProblem(Item::kUnknownType, {column});
      if (w.ZeroWidth) plan_.AddProblem(Item::kZeroWidth, {column});
      if (w.DuplicateName) plan_.AddProblem(Item::kDuplicateName, {column});
      if (c < tallies_.size() && tallies_[c].OutsideMemo > 0) {
        plan_.AddProblem(Item::kMemoBlocks, {column, N(tallies_[c].OutsideMemo)});
      }
    }
  }

  // Replaces the bytes of the new header at offset by replacement and notes
  // the mend, when they differ.
  void Change(uint64_t offset, const std::string& replacement, Item item, std::initializer_list<std::string> values) {
    const auto at = static_cast<size_t>(offset);
    const std::string old = header_.substr(at, replacement.size());
    if (old == replacement) return;
    header_.replace(at, replacement.size(), replacement);
    plan_.AddMend(item, offset, old, replacement, values);
  }

  // The new header: the original's first bytes, the descriptors, the
  // terminator, and Visual FoxPro's block after it as it is.
  void MendHeader() {
    const uint64_t descriptors_end = DescriptorAt(layout_.Columns);
    header_.resize(static_cast<size_t>(descriptors_end));
    const uint64_t block =
        !report_.NoTerminator() && inspect::IsVisualFoxPro(report_.Version) && layout_.RecordStart > descriptors_end + 1
            ? layout_.RecordStart - (descriptors_end + 1)
            : 0;
    const uint64_t new_start = descriptors_end + 1 + block;
    Change(dbf::kRecordCountOffset, Fixed32(static_cast<int32_t>(records_)), Item::kRecordCount,
           {N(report_.RecordCount), N(records_)});
    Change(dbf::kHeaderLengthOffset, Fixed16(static_cast<int16_t>(new_start)), Item::kHeaderLength, {N(new_start)});
    Change(dbf::kRecordLengthOffset, Fixed16(static_cast<int16_t>(layout_.RecordLength)), Item::kRecordLength,
           {N(layout_.RecordLength)});
    Change(dbf::kLanguageDriverOffset, std::string(1, static_cast<char>(driver_)), Item::kLanguageDriver,
           {N(code_page_)});
    for (int c = 0; c < layout_.Columns; ++c) {
      const uint64_t at = DescriptorAt(c);
      std::string name = header_.substr(static_cast<size_t>(at), dbf::kNameSize);
      const size_t end = std::min(name.find('\0'), name.size());
      std::fill(name.begin() + static_cast<std::ptrdiff_t>(end), name.end(), '\0');
      Change(at, name, Item::kBytesAfterName, {N(c + 1)});
    }
    if (report_.NoTerminator() && layout_.RecordStart == new_start) {
      plan_.AddMend(report_.LineFeedTerminator() ? Item::kLineFeedTerminator : Item::kTerminator, descriptors_end,
                    plan_.Table.OriginalHeader.substr(static_cast<size_t>(descriptors_end), 1),
                    std::string(1, static_cast<char>(dbf::kTerminator)));
    }
    header_ += static_cast<char>(dbf::kTerminator);
    if (layout_.RecordStart != new_start) {
      plan_.AddMend(Item::kNoTerminator, descriptors_end, "", std::string(1, static_cast<char>(dbf::kTerminator)),
                    {N(layout_.RecordStart), N(new_start)});
    }
    plan_.Table.Pieces.push_back(Piece::Literal(header_));
    if (block > 0) plan_.Table.Pieces.push_back(Piece::Copy(descriptors_end + 1, block));
  }

  // The piece of the records: a copy of the original, each odd flag given
  // the flag --odd-flags says in its place.
  void AddRecords() {
    const uint64_t length = records_ * layout_.RecordLength;
    const bool blank = MendNulPadding();
    if (flags_.Odd == 0 && !blank) {
      if (length > 0) plan_.Table.Pieces.push_back(Piece::Copy(layout_.RecordStart, length));
      return;
    }
    char flag = 0;
    if (flags_.Odd > 0) {
      flag = static_cast<char>(options_.Odd == OddFlags::kDeleted ? dbf::kDeletedFlag : dbf::kLiveFlag);
      plan_.AddMend(Item::kOddFlags, flags_.FirstOdd, ReadBytes(file_, flags_.FirstOdd, 1), std::string(1, flag),
                    {N(flags_.Odd), flag == static_cast<char>(dbf::kLiveFlag) ? "live" : "deleted"});
    }
    if (length > 0) {
      plan_.Table.Pieces.push_back(Piece::Records(layout_.RecordStart, length, layout_.RecordLength, flag, blank));
    }
  }

  // With --nul-padding, where the live records hold numbers followed by
  // zero bytes: the mend, named by the first such cell, and the rewrite of
  // the records that makes those zero bytes blanks. False when there is
  // none to make.
  bool MendNulPadding() {
    if (!options_.NulPadding) return false;
    uint64_t count = 0;
    const inspect::CellSample* first = nullptr;
    size_t column = 0;
    for (size_t c = 0; c < tallies_.size(); ++c) {
      count += static_cast<uint64_t>(tallies_[c].NulPadded);
      if (tallies_[c].NulPadded > 0 && (first == nullptr || tallies_[c].FirstNulPadded[0].Record < first->Record)) {
        first = &tallies_[c].FirstNulPadded[0];
        column = c;
      }
    }
    if (first == nullptr) return false;
    const std::vector<inspect::CellColumn> columns = CellColumns(header_, report_.Version, layout_.Columns);
    std::string blanked = first->Bytes;
    inspect::BlankNulPadding(columns[column].Type, reinterpret_cast<uint8_t*>(blanked.data()),
                             static_cast<int>(blanked.size()));
    const uint64_t at = layout_.RecordStart + static_cast<uint64_t>(first->Record - 1) * layout_.RecordLength +
                        static_cast<uint64_t>(columns[column].Offset);
    plan_.AddMend(Item::kNulPadding, at, first->Bytes, blanked, {N(count)});
    plan_.Table.Rewrite = BlankNulPadding(layout_.RecordLength, columns);
    return true;
  }

  // What follows the whole records: nothing, an end marker, or bytes that
  // go to the side file with one end marker in their place.
  void MendTail() {
    const uint64_t rest_at = layout_.RecordStart + records_ * layout_.RecordLength;
    const uint64_t rest = length_ - rest_at;
    // Records of the flag alone would take an end marker for one more
    // record: they get none.
    const std::string marker(layout_.RecordLength > 1 ? 1 : 0, static_cast<char>(dbf::kEndMarker));
    if (rest == 0 && options_.EndMarker && !marker.empty()) {
      plan_.AddMend(Item::kEndMarkerMissing, rest_at, "", marker);
      plan_.Table.Pieces.push_back(Piece::Literal(marker));
    } else if (rest == 1 && !marker.empty() && ReadBytes(file_, rest_at, 1) == marker) {
      plan_.Table.Pieces.push_back(Piece::Copy(rest_at, 1));
    } else if (rest > 0) {
      std::string old = ReadBytes(file_, rest_at, std::min<uint64_t>(rest, 16));
      if (records_ == held_) {
        plan_.AddMend(Item::kStrayBytes, rest_at, std::move(old), marker, {N(rest)});
      } else if (records_ == flags_.Marker) {
        plan_.AddMend(Item::kBytesFromMarkerFlag, rest_at, std::move(old), marker, {N(records_ + 1), N(rest)});
      } else {
        plan_.AddMend(Item::kBytesPastCount, rest_at, std::move(old), marker, {N(rest), N(records_)});
      }
      plan_.Table.Cuts.push_back({rest_at, rest});
      if (!marker.empty()) plan_.Table.Pieces.push_back(Piece::Literal(marker));
    }
  }

  platform::File& file_;
  const inspect::TableReport& report_;
  const PlanOptions& options_;
  Plan plan_;
  uint64_t length_ = 0;
  std::string header_;  // the original's first bytes, then the new header
  Layout layout_;
  bool cells_decide_ = false;  // the cells ruled out another reading of the lengths
  uint64_t held_ = 0;          // whole records under the layout
  FlagTally flags_;            // of the held records
  uint64_t records_ = 0;       // the records the mended table keeps
  int code_page_ = 0;          // to declare; 0: leave the driver as it is
  uint8_t driver_ = 0;         // of the mended table
  std::vector<inspect::CellTally> tallies_;
};

}  // namespace

void Plan::AddMend(Item item, uint64_t offset, std::string old, std::string replacement,
                   std::initializer_list<std::string> values) {
  Mends.push_back(
      {std::string(NameOf(item)), offset, std::move(old), std::move(replacement), SentenceOf(item, values)});
}

void Plan::AddProblem(Item item, std::initializer_list<std::string> values) {
  Problem problem{std::string(NameOf(item)), SentenceOf(item, values)};
  (KindOf(item) == ItemKind::kLeft ? Left : Refusals).push_back(std::move(problem));
}

uint8_t DriverOf(int code_page) {
  uint8_t lowest = 0;
  for (const inspect::LanguageDriver& driver : inspect::LanguageDrivers()) {
    if (driver.CodePage != code_page) continue;
    if (driver.FoxPro) return driver.Byte;
    if (lowest == 0) lowest = driver.Byte;
  }
  return lowest;
}

Plan MakePlan(platform::File& file, const inspect::TableReport& report, const PlanOptions& options) {
  return Planner(file, report, options).Make();
}

}  // namespace repair
