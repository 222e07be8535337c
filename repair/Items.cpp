/*
 * Turns an item the repair reports into its kind, its short name and an English sentence with the
 * values filled in. One table holds all three, indexed directly by the value of Item, and a
 * compile-time check keeps the table and the enumeration in step. KindOf and NameOf read their
 * field from it, while SentenceOf expands the sentence's placeholders with texts the caller
 * supplies in order.
 */
#include "repair/Items.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace repair {
namespace {

// Id repeats the entry's position so that InOrder can compare the two; the lookups themselves go
// by position.
struct ItemEntry {
  Item Id;
  ItemKind Kind;
  std::string_view Name;
  std::string_view Sentence;
};

// Entries stand in the order of Item, so a new item needs its entry at the same place here.
// Several items share a name, such as "stray-bytes" or "layout", so a name alone does not tell
// which item it was. In a sentence {} takes the next value, and {2:one|ones} agrees with the
// second value, counted from 1. Changing the number or order of the {} changes what callers must
// pass, and the numbers in the other placeholders with it.
constexpr ItemEntry kItems[] = {
    {Item::kRecordCount, ItemKind::kMend, "record-count",
     "the header counts {} {1:record|records}, the file holds {} whole {2:one|ones}"},
    {Item::kStrayBytes, ItemKind::kMend, "stray-bytes",
     "{} {1:byte after the last whole record goes|bytes after the last whole record go} to the side file, one end "
     "marker in {1:its|their} place"},
    {Item::kBytesFromMarkerFlag, ItemKind::kMend, "stray-bytes",
     "record {} is flagged with the end marker, which ends the records: {} {2:byte|bytes} from it {2:goes|go} to the "
     "side file, one end marker in {2:its|their} place"},
    {Item::kBytesPastCount, ItemKind::kMend, "stray-bytes",
     "{} {1:byte|bytes} after the {} {2:record|records} the header counts {1:goes|go} to the side file, one end "
     "marker in {1:its|their} place"},
    {Item::kEndMarkerMissing, ItemKind::kMend, "end-marker-missing", "an end marker after the records"},
    {Item::kHeaderLength, ItemKind::kMend, "header-length", "the records start at {}"},
    {Item::kRecordLength, ItemKind::kMend, "record-length", "the columns take {} {1:byte|bytes} with the flag"},
    {Item::kNoTerminator, ItemKind::kMend, "no-terminator",
     "the terminator after the descriptors; the records move from {} to {}"},
    {Item::kTerminator, ItemKind::kMend, "no-terminator",
     "the terminator in its place, where the header's lengths and the descriptors put it"},
    {Item::kLineFeedTerminator, ItemKind::kMend, "line-feed-terminator",
     "the terminator in its place, which a conversion of line ends made a line feed"},
    {Item::kBytesAfterName, ItemKind::kMend, "bytes-after-name",
     "column {}: the bytes after the name's end become zero"},
    {Item::kLanguageDriver, ItemKind::kMend, "language-driver", "the language driver of code page {}"},
    {Item::kNulPadding, ItemKind::kMend, "cells-nul-padded",
     "{} {1:number|numbers} followed by zero bytes, which some readers fail on: the zero bytes "
     "become blanks"},
    {Item::kOddFlags, ItemKind::kMend, "odd-flags",
     "{} {1:record|records} flagged neither ' ' nor '*' {1:becomes|become} {}"},

    {Item::kShort, ItemKind::kRefusal, "short", "shorter than 32 bytes: there is no header to mend"},
    {Item::kDescriptorSize, ItemKind::kRefusal, "descriptor-size",
     "descriptors of {} bytes, as dBASE 7 writes them: the repair mends tables of dBASE III's"},
    {Item::kTooManyColumns, ItemKind::kRefusal, "too-many-columns",
     "more than 255 columns, the most the checker takes"},
    {Item::kNoReadingFits, ItemKind::kRefusal, "layout", "no reading of the header and the descriptors fits the file"},
    {Item::kReadingsFit, ItemKind::kRefusal, "layout",
     "more than one reading of the header and the descriptors fits the file: {}"},
    {Item::kHeaderReadingOnly, ItemKind::kRefusal, "layout",
     "the records fit the header's lengths, which the descriptors do not give: {}"},
    {Item::kRecordsTooLong, ItemKind::kRefusal, "record-length", "records longer than the header can say"},
    {Item::kTooManyRecords, ItemKind::kRefusal, "record-count", "more whole records than the header can count"},
    {Item::kCountBelowRecords, ItemKind::kRefusal, "record-count",
     "the header counts {} {1:record|records}, the file holds {} whole {2:one|ones}: records appended after the count "
     "was written, or a compaction's leftovers past its new count ({} of the first {} {4:record|records} past the "
     "count {3:repeats|repeat} one before it byte for byte; no end marker where the count ends, {} after the last "
     "record); --count-from=header keeps {} and cuts the rest to the side file, --count-from=file takes all {}"},
    {Item::kRecordsPastMarkerFlag, ItemKind::kRefusal, "record-count",
     "record {} is flagged with the end marker, which ends the records, and the header counts {} {2:record|records}"},
    {Item::kOddFlagsUnsaid, ItemKind::kRefusal, "odd-flags",
     "{} {1:record|records} flagged neither ' ' nor '*', the first at {}: --odd-flags=live or --odd-flags=deleted "
     "says what {1:it is|they are}"},
    {Item::kBadCells, ItemKind::kRefusal, "cells",
     "{} {1:cell that does not fit its|cells that do not fit their} column's type, the first in column {}, record {}"},
    {Item::kMemoMissing, ItemKind::kRefusal, "memo-missing",
     "the table has memo columns, and no memo file is beside it"},
    {Item::kMemoUnreadable, ItemKind::kRefusal, "memo-unreadable", "the memo file cannot be read: {}"},
    {Item::kNoCodePage, ItemKind::kRefusal, "code-page", "--code-page=auto finds no code page to declare: {}"},

    {Item::kReadOnly, ItemKind::kLeft, "read-only", "the file cannot be opened for writing, and the checker needs to"},
    {Item::kDateInvalid, ItemKind::kLeft, "date-invalid", "the last update is no real date; a check writes today's"},
    {Item::kUnknownType, ItemKind::kLeft, "unknown-type", "column {}: a type the format does not know"},
    {Item::kZeroWidth, ItemKind::kLeft, "zero-width", "column {}: a width of 0"},
    {Item::kDuplicateName, ItemKind::kLeft, "duplicate-name", "column {}: the name of an earlier column"},
    {Item::kMemoBlocks, ItemKind::kLeft, "memo-blocks",
     "column {}: {} {2:cell whose block lies|cells whose blocks lie} outside the memo file"},
    {Item::kBadCellsLeft, ItemKind::kLeft, "cells",
     "{} {1:cell that does|cells that do} not fit {1:its|their} column's type, left as {1:it is|they are}, the first "
     "in column {}, record {}"},
};

// Run by the compiler through the static_assert below: an entry moved, doubled or left out in the
// middle stops the build instead of giving another item's sentence.
constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(kItems); ++i) {
    if (static_cast<size_t>(kItems[i].Id) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "an item's entry is at the item's place");

// The index is not checked at run time, so item must be one of the enumeration's values that has
// an entry.
const ItemEntry& EntryOf(Item item) { return kItems[static_cast<size_t>(item)]; }

}  // namespace

ItemKind KindOf(Item item) { return EntryOf(item).Kind; }

// The view points at a string literal, so it stays valid for as long as the program runs.
std::string_view NameOf(Item item) { return EntryOf(item).Name; }

// The values come as finished text, in the order of the {} placeholders. For kRecordCount, "1" and
// "3" give "the header counts 1 record, the file holds 3 whole ones".
std::string SentenceOf(Item item, std::initializer_list<std::string> values) {
  const std::string_view sentence = EntryOf(item).Sentence;
  std::string text;
  const auto* value = values.begin();
  size_t from = 0;
  // Each search starts at from, just past the last closing brace, so braces inside a value already
  // put into text are not expanded. Every opening brace in a sentence needs its closing one.
  for (size_t at = sentence.find('{'); at != sentence.npos; at = sentence.find('{', from)) {
    const size_t end = sentence.find('}', at);
    text.append(sentence, from, at - from);
    from = end + 1;
    const std::string_view inside = sentence.substr(at + 1, end - at - 1);
    if (inside.empty()) {
      // With too few values a placeholder leaves nothing in the text; values left over at the end
      // are ignored.
      if (value != values.end()) text += *value++;
      continue;
    }
    // "{N:one|many}": the words that agree with the N-th value.
    const size_t colon = inside.find(':');
    // Choosing words does not use up a value, so one value can steer several places: in
    // kBytesPastCount the first one decides "byte", "goes" and "its".
    const size_t bar = inside.find('|');
    // stoul throws when no number stands before the colon, so braces in a sentence can hold
    // nothing but these two forms.
    const auto n = static_cast<size_t>(std::stoul(std::string(inside.substr(0, colon))));
    // Only the exact text "1" takes the first wording: "0" and "12" take the second, and so does a
    // number beyond the values given. The range is tested first, so that the list is not read
    // outside its ends.
    const bool one = n >= 1 && n <= values.size() && *(values.begin() + (n - 1)) == "1";
    text += one ? inside.substr(colon + 1, bar - colon - 1) : inside.substr(bar + 1);
  }
  // Adds what follows the last placeholder, or the whole sentence when it has none, from still
  // being 0.
  return text.append(sentence, from);
}

}  // namespace repair
