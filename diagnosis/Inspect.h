// The diagnosis of one table file: whether the checker would open it, and
// what its header, descriptors and record area say about each other. The
// file is read only; nothing is ever written to it. doc/inspect.md
// describes every finding.

#ifndef ZENTROVA_DIAGNOSIS_INSPECT_H_
#define ZENTROVA_DIAGNOSIS_INSPECT_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "diagnosis/Cells.h"
#include "diagnosis/CodePageEvidence.h"
#include "diagnosis/Memo.h"
#include "platform/Env.h"
#include "table/Format.h"

namespace inspect {

// Why the checker would write "0", in the order it would meet them.
enum class Refusal {
  kNone,            // it would write "1"
  kMissing,         // nothing exists at the path
  kDirectory,       // the path names a directory
  kNotNormalFile,   // a device, pipe, socket, or (on Windows) a hidden or system file
  kUnreadable,      // the file cannot be opened or read
  kReadOnly,        // the file cannot be opened for writing
  kShort,           // shorter than 32 bytes
  kTooManyColumns,  // more than 255 column descriptors before the terminator
  kNotSearched,     // not a table: a place the search of a folder could not look into
};

// The most column descriptors read: a header length, at most 32767,
// spans no more.
constexpr int kMostColumns = (32767 - 33) / 32;

// What ended the reading of the column descriptors.
enum class DescriptorsEnd {
  kTerminator,  // the terminator
  kFileEnds,    // the end of the file, before a terminator
  kTooMany,     // kMostColumns descriptors and no terminator after them
};

// Why the records the file holds cannot be counted.
enum class RecordArea {
  kKnown,
  kNoRecordLength,  // the header's record length is 0 or below
  kInsideHeader,    // the header's header length ends before the 33 bytes of the smallest header
};

// Why the cells were not checked.
enum class CellsSkipped {
  kNo,              // they were checked
  kNoRecords,       // the file holds no records
  kRecordsUnknown,  // the records cannot be counted: RecordArea says why
  kNoTerminator,    // descriptors may be missing: the columns are not known
  kLengthsDiffer,   // the record length is not 1 + the widths: the cells are not where the columns say
  kOutOfMemory,     // the records could not be read for lack of memory, even on one thread
};

// Where the byte after the records is.
enum class EndMarker {
  kPresent,    // 0x1A right after the records the header counts
  kMissing,    // no 0x1A there nor at the real end of the records
  kMisplaced,  // no 0x1A there, but one at the real end of the records or of the file
};

// Warnings about one column.
struct ColumnWarnings {
  bool UnknownType = false;
  bool ZeroWidth = false;
  bool BytesAfterName = false;  // bytes other than zero after the name's first zero byte
  bool DuplicateName = false;   // the same name as an earlier column
  bool Any() const { return UnknownType || ZeroWidth || BytesAfterName || DuplicateName; }
};

// A name that more than one column has, letter case aside.
struct RepeatedName {
  std::wstring Name;         // as the first of those columns has it
  std::vector<int> Columns;  // their numbers, from 1
};

// The length of a dBASE 7 descriptor, from offset 68; the checker's are
// dbf::kDescriptorSize, from offset 32.
constexpr int kDbase7DescriptorSize = 48;

struct ColumnReport {
  std::wstring Name;  // the name bytes before the first zero byte, trailing spaces removed
  uint8_t Type = 0;
  int Width = 0;
  int Decimals = 0;
  int64_t Offset = 0;  // of the column's first byte within a record, the flag at 0
  ColumnWarnings Warnings;
  CellTally Cells;  // the check of the column's cells in the live records
};

struct TableReport {
  Refusal Refused = Refusal::kNone;
  std::string Detail;  // the system's words for kUnreadable, kReadOnly and kNotSearched
  // The file changed while it was read (it came up short, or its length
  // or change time moved): nothing else is known, its figures are of no
  // one version of it.
  bool Changed = false;

  // The rest is known only when HeaderRead is true: a file of 32 bytes or
  // more that could be read.
  bool HeaderRead = false;
  int64_t FileLength = 0;
  uint8_t Version = 0;
  std::array<uint8_t, 3> Date{};  // the header's last-update bytes
  bool DateInFuture = false;      // a real date in a year after this one
  uint8_t LanguageDriver = 0;

  int32_t RecordCount = 0;  // the header's claim
  RecordArea Area = RecordArea::kKnown;
  int64_t RecordsHeld = 0;   // whole records between HeaderLength and the end of the file
  int64_t StrayBytes = 0;    // bytes after them that are neither a record nor the end marker
  int16_t HeaderLength = 0;  // the header's claim
  // 32 x columns + 33, and 263 more for Visual FoxPro; -1 without a terminator
  int64_t ExpectedHeaderLength = -1;
  int64_t TerminatorOffset = -1;  // where the scan found the terminator; -1 when it found none
  DescriptorsEnd ScanEnd = DescriptorsEnd::kTerminator;
  int16_t RecordLength = 0;           // the header's claim
  int64_t ExpectedRecordLength = -1;  // 1 + the widths; -1 without a terminator

  // Where the descriptors the columns come from start, and the length of
  // each: 32 bytes from 32 as the checker reads them, or in a dBASE 7
  // table 48 bytes from 68.
  int64_t DescriptorsFrom = 32;
  int DescriptorSize = dbf::kDescriptorSize;
  // The descriptors the checker's scan reads that the file holds whole;
  // as many as Columns but where the columns come from descriptors of
  // another size or a line feed stands for the terminator.
  int ScannedColumns = 0;
  // Where a 0x0A stands in the terminator's place, as a conversion of line
  // ends leaves it, the header's lengths, the descriptors before it and
  // the file's length all agreeing: Columns are then those descriptors,
  // and the lengths are expected as they say. -1 otherwise. The checker's
  // scan still finds no terminator there.
  int64_t LineFeedAt = -1;

  EndMarker Marker = EndMarker::kMissing;
  // HeaderLength + RecordCount * RecordLength; -1 when the record area is
  // not known or the count is negative
  int64_t MarkerExpectedAt = -1;
  int64_t MarkerFoundAt = -1;  // where a 0x1A was found; -1 when none

  // Meaningful only when FlagsCounted().
  int64_t Deleted = 0;           // records held whose flag is '*'
  int64_t OddFlags = 0;          // records held whose flag is neither ' ' nor '*'
  int64_t FirstOddFlag = -1;     // the first such record's number, from 1
  int64_t FirstMarkerFlag = -1;  // the first record whose flag is 0x1A, from 1; -1 when none

  // A read of the records that failed: the records after it are not
  // read, and the counts and cells are those of the records before it.
  int64_t ReadErrorAt = -1;  // the offset it was to start at; -1 when none failed
  std::string ReadError;     // the system's words

  // Every column up to the terminator, however many; none the file does
  // not hold whole.
  std::vector<ColumnReport> Columns;
  std::vector<RepeatedName> Repeated;  // each name more than one of Columns has, in the order of its first
  CellsSkipped Cells = CellsSkipped::kNoRecords;
  // Which code page the text of the C cells reads in, weighed when the
  // cells were checked.
  CodePageEvidence TextCodePage;

  // The memo file, looked for only when MemoWanted: a version with a memo
  // file and at least one M column.
  bool MemoWanted = false;
  MemoFile Memo;

  bool RecordsKnown() const { return HeaderRead && Area == RecordArea::kKnown; }
  // Deleted and the flag counts hold for every record held.
  bool FlagsCounted() const { return RecordsKnown() && Cells != CellsSkipped::kOutOfMemory; }
  bool CountMismatch() const { return RecordsKnown() && RecordCount != RecordsHeld; }
  // A dBASE 7 header may hold field properties after the terminator: it
  // may be longer than its descriptors.
  bool HeaderLengthMismatch() const {
    return HeaderRead && ExpectedHeaderLength >= 0 && HeaderLength != ExpectedHeaderLength &&
           !(OtherDescriptors() && HeaderLength > ExpectedHeaderLength);
  }
  bool RecordLengthMismatch() const {
    return HeaderRead && ExpectedRecordLength >= 0 && RecordLength != ExpectedRecordLength;
  }
  // No 0x0D after the descriptors (true too where a line feed stands in
  // its place).
  bool NoTerminator() const { return HeaderRead && TerminatorOffset < 0; }
  bool LineFeedTerminator() const { return HeaderRead && LineFeedAt >= 0; }
  // The columns come from descriptors of another size than the checker's.
  bool OtherDescriptors() const { return HeaderRead && DescriptorSize != dbf::kDescriptorSize; }
  // Every byte of the records was read, so that mends may be planned from
  // the report.
  bool ReadWhole() const { return !Changed && Cells != CellsSkipped::kOutOfMemory && ReadErrorAt < 0; }
  bool DateInvalid() const;
};

// Inspects the table at path. The file is opened for reading, without
// waiting for a pipe or a device, and judged by what the open file is; a
// normal file is then opened for reading and writing as the checker opens
// it, and closed again at once with nothing written; all reading goes
// through the first open. When the caller has just seen a normal file at
// path, the open for reading and writing comes first, and when it
// succeeds, the file is read through it, never written, and not opened
// again; the report is the same. A big table's records are read on up to
// threads threads, the calling thread among them; the report is the same
// however many; where memory is short, on fewer. Never throws for what
// the file holds or for a failure of the system, those are findings, but
// for std::bad_alloc when memory is short even for the header and the
// descriptors: what the records could not be read for is a finding. A
// file that changes while it is read has a report that says so (Changed)
// and no figures.
TableReport InspectTable(const std::filesystem::path& path, bool seen_as_normal_file = false, unsigned threads = 1);

// True for the versions of dBASE 7 (0x04, and 0x8C with a memo file),
// whose header is 68 bytes long and whose descriptors are 48.
bool IsDbase7(uint8_t version);

// True for the versions of Visual FoxPro (0x30 to 0x32), whose tables keep
// a block of 263 bytes after the terminator and their memo cells as
// binary numbers.
bool IsVisualFoxPro(uint8_t version);

// The type a cell of a column of type is checked by in a table of this
// version: 0 (not checked) for Visual FoxPro's memo cells, which are
// binary block numbers; else type itself.
uint8_t CheckedCellType(uint8_t version, uint8_t type);

// The report of a place the search could not look into.
TableReport NotSearched(const std::error_code& error);

// Inspects an open file of length bytes: everything but the look-ups by
// name, and the memo file beside table when table is not empty. Sets
// Refused to kShort or kTooManyColumns when it is kNone and the file is so.
// Reads the records on up to threads threads, as InspectTable does: file
// must then take reads from several threads at once; where memory is too
// short for them, on one, and where it is short even for that, Cells is
// kOutOfMemory. Throws std::system_error when the file cannot be read,
// and std::bad_alloc when memory is short for the header and the
// descriptors. Throws std::runtime_error when the file is cut while it is
// read (a read comes back short).
void InspectFile(platform::File& file, uint64_t length, TableReport& report, const std::filesystem::path& table = {},
                 unsigned threads = 1);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_INSPECT_H_
