// Everything a plan can say about a table, in one table: each mend, each
// refusal and each problem the mends leave, with its kind, its name in JSON
// and its sentence for people. doc/repair.md lists them.

#ifndef ZENTROVA_REPAIR_ITEMS_H_
#define ZENTROVA_REPAIR_ITEMS_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace repair {

enum class ItemKind {
  kMend,     // a change the plan makes
  kRefusal,  // a problem that stops the repair: nothing is written
  kLeft,     // a problem the mends leave as it is, which does not stop them
};

// In the order of the table in Items.cpp.
enum class Item {
  // Mends.
  kRecordCount,
  kStrayBytes,
  kBytesFromMarkerFlag,
  kBytesPastCount,
  kEndMarkerMissing,
  kHeaderLength,
  kRecordLength,
  kNoTerminator,
  kTerminator,
  kLineFeedTerminator,
  kBytesAfterName,
  kLanguageDriver,
  kNulPadding,
  kOddFlags,
  // Refusals.
  kShort,
  kDescriptorSize,
  kTooManyColumns,
  kNoReadingFits,
  kReadingsFit,
  kHeaderReadingOnly,
  kRecordsTooLong,
  kTooManyRecords,
  kCountBelowRecords,
  kRecordsPastMarkerFlag,
  kOddFlagsUnsaid,
  kBadCells,
  kMemoMissing,
  kMemoUnreadable,
  kNoCodePage,
  // Problems left.
  kReadOnly,
  kDateInvalid,
  kUnknownType,
  kZeroWidth,
  kDuplicateName,
  kMemoBlocks,
  kBadCellsLeft,
};

ItemKind KindOf(Item item);

// The item's name in JSON, e.g. "record-count"; a mend's is the name of
// the inspection's warning it mends. Items of different kinds may share one.
std::string_view NameOf(Item item);

// The item's sentence for people, each "{}" in it replaced by the next of
// values, in order; values are put in as they are. A "{N:one|many}" is
// the words that agree with the N-th value (from 1): one where it is "1",
// else many, as "0 records", "1 record", "2 records".
std::string SentenceOf(Item item, std::initializer_list<std::string> values = {});

}  // namespace repair

#endif  // ZENTROVA_REPAIR_ITEMS_H_
