#include "diagnosis/Inspect.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "diagnosis/Names.h"
#include "diagnosis/Parts.h"
#include "platform/Process.h"
#include "table/Format.h"
#include "table/TextCodec.h"

namespace inspect {
namespace {

// The most bytes a thread holds at a time: the record area is read in
// pieces of this size, whatever the size of the table.
constexpr int64_t kChunk = int64_t{1} << 20;

// A read that failed, at the offset it was to start at.
class ReadFailure : public std::system_error {
 public:
  ReadFailure(const std::system_error& error, int64_t offset) : std::system_error(error), Offset(offset) {}
  int64_t Offset;
};

// A read that came back shorter than the file was when its inspection
// started, or a file whose length or change time moved meanwhile.
class FileChanged : public std::runtime_error {
 public:
  FileChanged() : std::runtime_error("the file changed while it was read") {}
};

// Reads a file a piece at a time and keeps the last piece.
class Reader {
 public:
  Reader(platform::File& file, int64_t length) : file_(file), length_(length) {}

  // The count bytes at offset (count at most kChunk); bytes beyond the
  // end of the file read as zero. Valid until the next call. Throws
  // ReadFailure when the bytes cannot be read, FileChanged when the file
  // ends before its length.
  const uint8_t* At(int64_t offset, int64_t count) {
    if (offset < start_ || offset + count > start_ + held_) Load(offset, count);
    return buffer_.data() + static_cast<size_t>(offset - start_);
  }

  // The byte at offset, which lies inside the file.
  uint8_t ByteAt(int64_t offset) { return *At(offset, 1); }

 private:
  void Load(int64_t offset, int64_t count) {
    auto size = static_cast<size_t>(std::max(count, std::min(kChunk, length_ - offset)));
    size_t got = 0;
    // The bytes asked for may lie before what cannot be read, and memory
    // for them alone may still be had.
    const auto only_those = [&] {
      if (size <= static_cast<size_t>(count)) throw;
      size = static_cast<size_t>(count);
      got = Read(offset, size);
    };
    try {
      got = Read(offset, size);
    } catch (const ReadFailure&) {
      only_those();
    } catch (const std::bad_alloc&) {
      only_those();
    }
    std::fill(buffer_.data() + got, buffer_.data() + size, uint8_t{0});
    start_ = offset;
    held_ = static_cast<int64_t>(size);
  }

  // Reads the bytes of the file among the size at offset into the buffer.
  size_t Read(int64_t offset, size_t size) {
    if (buffer_.size() < size) buffer_.resize(size);
    const auto wanted =
        static_cast<size_t>(offset < length_ ? std::min(static_cast<int64_t>(size), length_ - offset) : 0);
    size_t got = 0;
    try {
      got =
          wanted > 0 ? file_.ReadAt(static_cast<uint64_t>(offset), reinterpret_cast<char*>(buffer_.data()), wanted) : 0;
    } catch (const std::system_error& error) {
      throw ReadFailure(error, offset);
    }
    if (got < wanted) throw FileChanged();
    return got;
  }

  platform::File& file_;
  int64_t length_;
  std::vector<uint8_t> buffer_;
  int64_t start_ = 0;
  int64_t held_ = 0;
};

// A column of a descriptor whose name takes the bytes name.
ColumnReport DescribeColumn(std::string_view name, uint8_t type, int width, int decimals, int64_t offset) {
  ColumnReport report;
  const size_t end = std::min(name.find('\0'), name.size());
  report.Warnings.BytesAfterName = name.find_first_not_of('\0', end) != std::string_view::npos;
  std::string_view shown = name.substr(0, end);
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  report.Name = dbf::FromAnsi(shown);
  report.Type = type;
  report.Width = width;
  report.Decimals = decimals;
  report.Offset = offset;
  report.Warnings.UnknownType = !IsKnownType(type);
  report.Warnings.ZeroWidth = width == 0;
  return report;
}

ColumnReport DescribeColumn(const DbfColumn& column, int64_t offset) {
  const std::string_view name(reinterpret_cast<const char*>(column.Name.data()), column.Name.size());
  return DescribeColumn(name, column.FieldType, column.Length, column.DecimalCount, offset);
}

std::wstring Folded(std::wstring name) {
  std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towupper(c); });
  return name;
}

// Marks each column whose name an earlier one has, and gathers the names
// more than one has with their columns.
void MarkDuplicates(TableReport& report) {
  std::vector<std::wstring> seen;  // the folded names of the columns so far
  seen.reserve(report.Columns.size());
  std::vector<size_t> repeated;  // for each of report.Repeated, the index of its first column
  for (size_t c = 0; c < report.Columns.size(); ++c) {
    ColumnReport& column = report.Columns[c];
    std::wstring name = Folded(column.Name);
    const auto first = static_cast<size_t>(std::find(seen.begin(), seen.end(), name) - seen.begin());
    column.Warnings.DuplicateName = first < seen.size();
    seen.push_back(std::move(name));
    if (!column.Warnings.DuplicateName) continue;
    const auto known = static_cast<size_t>(std::find(repeated.begin(), repeated.end(), first) - repeated.begin());
    if (known == repeated.size()) {
      repeated.push_back(first);
      report.Repeated.push_back({report.Columns[first].Name, {static_cast<int>(first) + 1}});
    }
    report.Repeated[known].Columns.push_back(static_cast<int>(c) + 1);
  }
}

// The block after the terminator that Visual FoxPro tables keep by design.
constexpr int64_t kFoxProBlock = 263;

int ThisYear() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day{today}.year());
}

// The count of the columns before a line feed that stands in the
// terminator's place, -1 when there is none: the header length is 32 x n
// + 33, the byte before the records is 0x0A, the checker's scan read past
// it (no 0x0D ended the descriptors before), the flag and the first n
// widths make the header's record length, and the records the header
// counts end the file, or one end marker after them does. bytes holds the
// header and the held descriptors.
int LineFeedColumns(const uint8_t* bytes, int held, Reader& reader, const TableReport& report) {
  const int64_t header_length = report.HeaderLength;
  const int64_t blocks = header_length - dbf::kHeaderSize - 1;
  if (IsVisualFoxPro(report.Version) || blocks <= 0 || blocks % dbf::kDescriptorSize != 0) return -1;
  const auto n = static_cast<int>(blocks / dbf::kDescriptorSize);
  if (n >= held || bytes[header_length - 1] != '\n') return -1;
  int64_t record_length = 1;
  for (int c = 0; c < n; ++c)
    record_length += bytes[dbf::kHeaderSize + int64_t{dbf::kDescriptorSize} * c + dbf::kWidthOffset];
  if (record_length != report.RecordLength || report.RecordCount < 0) return -1;
  const int64_t end = header_length + int64_t{report.RecordCount} * record_length;
  const bool whole =
      report.FileLength == end || (report.FileLength == end + 1 && reader.ByteAt(end) == dbf::kEndMarker);
  return whole ? n : -1;
}

// The columns of a dBASE 7 table from its own descriptors: 48 bytes each
// from offset 68, up to a 0x0D.
void ReadDbase7Columns(Reader& reader, TableReport& report) {
  constexpr int64_t kHeader = 68;
  constexpr int64_t kNameSize = 32;
  constexpr int kMost = static_cast<int>((32767 - kHeader - 1) / kDbase7DescriptorSize);
  report.DescriptorsFrom = kHeader;
  report.DescriptorSize = kDbase7DescriptorSize;
  report.Columns.clear();
  const int64_t whole = std::max<int64_t>(0, (report.FileLength - kHeader) / kDbase7DescriptorSize);
  const int64_t blocks = std::min<int64_t>(whole, kMost);
  const uint8_t* bytes = reader.At(kHeader, blocks * kDbase7DescriptorSize + 1);
  int64_t offset = 1;
  int64_t at = 0;
  for (; at < blocks * kDbase7DescriptorSize && bytes[at] != dbf::kTerminator; at += kDbase7DescriptorSize) {
    const uint8_t* d = bytes + at;
    const std::string_view name(reinterpret_cast<const char*>(d), kNameSize);
    report.Columns.push_back(DescribeColumn(name, d[kNameSize], d[kNameSize + 1], d[kNameSize + 2], offset));
    offset += d[kNameSize + 1];
  }
  if (kHeader + at < report.FileLength && bytes[at] == dbf::kTerminator) {
    report.TerminatorOffset = kHeader + at;
    report.ExpectedHeaderLength = kHeader + at + 1;
    report.ExpectedRecordLength = offset;
    report.ScanEnd = DescriptorsEnd::kTerminator;
  } else {
    report.ScanEnd = blocks == kMost ? DescriptorsEnd::kTooMany : DescriptorsEnd::kFileEnds;
  }
}

void ReadColumns(Reader& reader, TableReport& report) {
  const int64_t area = dbf::DescriptorAreaSize(report.FileLength, kMostColumns);
  const uint8_t* bytes = reader.At(0, dbf::kHeaderSize + area);
  const DbfHeader header = dbf::DecodeHeader(bytes);
  report.HeaderRead = true;
  report.Version = header.Version;
  report.Date = header.UpdateDate;
  report.DateInFuture = !report.DateInvalid() && 1900 + report.Date[0] > ThisYear();
  report.LanguageDriver = header.LanguageDriver;
  report.RecordCount = header.RecordCount;
  report.HeaderLength = header.HeaderLength;
  report.RecordLength = header.RecordLength;

  const dbf::ColumnScan scan = dbf::ScanColumns(bytes + dbf::kHeaderSize, report.FileLength, kMostColumns);
  if (scan.Columns > dbf::kMaxColumns && report.Refused == Refusal::kNone) report.Refused = Refusal::kTooManyColumns;
  // The scan reads the first block even when the file ends inside it:
  // only the descriptors the file holds whole are columns.
  const int held =
      static_cast<int>(std::min<int64_t>(scan.Columns, (report.FileLength - dbf::kHeaderSize) / dbf::kDescriptorSize));
  report.ScannedColumns = held;
  const int line_feed = LineFeedColumns(bytes, held, reader, report);
  // It may have read past what the reader held.
  bytes = reader.At(0, dbf::kHeaderSize + area);
  const int columns = line_feed >= 0 ? line_feed : held;
  report.Columns.reserve(static_cast<size_t>(std::max(columns, 0)));
  int64_t offset = 1;
  for (int c = 0; c < columns; ++c) {
    // c < kMostColumns: the int product cannot overflow.
    // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result)
    const DbfColumn column = dbf::DecodeColumn(bytes + dbf::kHeaderSize + c * dbf::kDescriptorSize);
    report.Columns.push_back(DescribeColumn(column, offset));
    offset += column.Length;
  }

  // The scan stops before the terminator when only the terminator is left:
  // look at the byte after the last column all the same.
  const int64_t after = dbf::kHeaderSize + int64_t{dbf::kDescriptorSize} * held;
  if (scan.Terminated || (!scan.Overflow && after < report.FileLength && reader.ByteAt(after) == dbf::kTerminator)) {
    report.TerminatorOffset = after;
    report.ExpectedHeaderLength = after + 1 + (IsVisualFoxPro(report.Version) ? kFoxProBlock : 0);
    report.ExpectedRecordLength = offset;
  } else {
    report.ScanEnd = scan.Overflow ? DescriptorsEnd::kTooMany : DescriptorsEnd::kFileEnds;
  }
  if (line_feed >= 0) {
    // A record that begins with 0x0D may have ended the scan later on.
    report.TerminatorOffset = -1;
    report.LineFeedAt = report.HeaderLength - 1;
    report.ExpectedHeaderLength = report.HeaderLength;
    report.ExpectedRecordLength = offset;
  }
  if (IsDbase7(report.Version)) {
    report.TerminatorOffset = -1;
    report.ExpectedHeaderLength = -1;
    report.ExpectedRecordLength = -1;
    ReadDbase7Columns(reader, report);
  }
  MarkDuplicates(report);
}

// The checker of the table's cells.
CellChecker MakeChecker(const TableReport& report) {
  std::vector<CellColumn> columns;
  columns.reserve(report.Columns.size());
  for (const ColumnReport& c : report.Columns) {
    columns.push_back({CheckedCellType(report.Version, c.Type), c.Width, c.Offset});
  }
  const bool blocks = report.MemoWanted && report.Memo.State == MemoState::kFound;
  const BlockRange range = report.Memo.Blocks();
  return CellChecker(columns, report.RecordLength, CodePage(report.LanguageDriver), blocks ? &range : nullptr);
}

CellsSkipped WhyNoCells(const TableReport& report) {
  if (!report.RecordsKnown()) return CellsSkipped::kRecordsUnknown;
  if (report.RecordsHeld == 0) return CellsSkipped::kNoRecords;
  if (report.NoTerminator() && !report.LineFeedTerminator()) return CellsSkipped::kNoTerminator;
  if (report.RecordLengthMismatch()) return CellsSkipped::kLengthsDiffer;
  return CellsSkipped::kNo;
}

// What the records of one part of the record area hold, up to a read
// that failed.
struct RecordsPart {
  int64_t Deleted = 0;
  int64_t OddFlags = 0;
  int64_t FirstOddFlag = -1;
  int64_t FirstMarkerFlag = -1;
  std::vector<CellTally> Tallies;  // one per column; empty when the cells are not checked
  TextTally Text;                  // the bytes of the text cells counted
  int64_t FailedAt = -1;           // the offset of the read that failed; -1 when none did
  std::string Failure;             // the system's words for it
};

void CountFlags(const uint8_t* records, int64_t count, int64_t first, int64_t step, RecordsPart& part) {
  for (int64_t r = 0; r < count; ++r) {
    const uint8_t flag = records[r * step];
    if (flag == dbf::kDeletedFlag) {
      ++part.Deleted;
    } else if (flag != dbf::kLiveFlag) {
      if (part.OddFlags++ == 0) part.FirstOddFlag = first + r;
      if (flag == dbf::kEndMarker && part.FirstMarkerFlag < 0) part.FirstMarkerFlag = first + r;
    }
  }
}

// Counts the flags of the count records from record first (from 0), and
// checks their cells when report says they are to be checked.
RecordsPart ReadPart(Reader& reader, const TableReport& report, int64_t first, int64_t count) {
  const int64_t step = report.RecordLength;
  std::optional<CellChecker> checker;
  if (report.Cells == CellsSkipped::kNo) {
    checker.emplace(MakeChecker(report));
    checker->CountTextEvery(TextSampleStride(report.RecordsHeld));
  }
  RecordsPart part;
  // Whole records a piece at a time, at least one.
  const int64_t per_piece = std::max<int64_t>(1, kChunk / step);
  try {
    for (int64_t r = first; r < first + count; r += per_piece) {
      const int64_t n = std::min(per_piece, first + count - r);
      const uint8_t* records = reader.At(report.HeaderLength + r * step, n * step);
      CountFlags(records, n, r + 1, step, part);
      if (checker) checker->Check(records, n, r + 1);
    }
  } catch (const ReadFailure& failure) {
    part.FailedAt = failure.Offset;
    part.Failure = platform::SystemMessage(failure.code());
  }
  if (checker) {
    part.Text = std::move(checker->Text());
    part.Tallies = std::move(*checker).TakeTallies();
  }
  return part;
}

// Adds what the records of a part hold to report, the parts taken in the
// order of their records.
void AddPart(RecordsPart& part, bool first_part, TableReport& report, TextTally& text) {
  if (first_part) {
    text = std::move(part.Text);
  } else {
    text.Append(part.Text);
  }
  report.Deleted += part.Deleted;
  if (report.OddFlags == 0) report.FirstOddFlag = part.FirstOddFlag;
  report.OddFlags += part.OddFlags;
  if (report.FirstMarkerFlag < 0) report.FirstMarkerFlag = part.FirstMarkerFlag;
  for (size_t c = 0; c < part.Tallies.size(); ++c) {
    if (first_part) {
      report.Columns[c].Cells = std::move(part.Tallies[c]);
    } else {
      Append(report.Columns[c].Cells, part.Tallies[c]);
    }
  }
}

// Keeps the read that failed first in the file.
void NoteReadError(int64_t offset, const std::string& failure, TableReport& report) {
  if (report.ReadErrorAt >= 0 && report.ReadErrorAt < offset) return;
  report.ReadErrorAt = offset;
  report.ReadError = failure;
}

// What the records were found to hold, forgotten.
void ForgetRecords(TableReport& report) {
  report.Deleted = 0;
  report.OddFlags = 0;
  report.FirstOddFlag = -1;
  report.FirstMarkerFlag = -1;
  for (ColumnReport& column : report.Columns) column.Cells = CellTally{};
}

// Reads the records held in parts, on as many threads.
void ReadParts(platform::File& file, Reader& reader, size_t parts, TableReport& report) {
  const int64_t held = report.RecordsHeld;
  std::vector<RecordsPart> results(parts);
  // The first part reads through reader, which may already hold its
  // records; the others each through a reader of their own.
  RunParts(parts, [&](size_t p) {
    const int64_t first = FirstOf(p, parts, held);
    const int64_t count = FirstOf(p + 1, parts, held) - first;
    if (p == 0) {
      results[p] = ReadPart(reader, report, first, count);
    } else {
      Reader own(file, report.FileLength);
      results[p] = ReadPart(own, report, first, count);
    }
  });
  ForgetRecords(report);
  // Up to the first read that failed: the records after it are not read.
  TextTally text;
  for (size_t p = 0; p < parts; ++p) {
    AddPart(results[p], p == 0, report, text);
    if (results[p].FailedAt >= 0) {
      NoteReadError(results[p].FailedAt, results[p].Failure, report);
      break;
    }
  }
  if (report.Cells == CellsSkipped::kNo) report.TextCodePage = WeighCodePages(text);
}

void ReadRecords(platform::File& file, Reader& reader, unsigned threads, TableReport& report) {
  const int64_t length = report.FileLength;
  const int64_t start = report.HeaderLength;
  const int64_t step = report.RecordLength;
  const auto is_marker = [&](int64_t at) {
    if (at < 0 || at >= length) return false;
    try {
      return reader.ByteAt(at) == dbf::kEndMarker;
    } catch (const ReadFailure& failure) {
      NoteReadError(failure.Offset, platform::SystemMessage(failure.code()), report);
      return false;
    }
  };
  if (step <= 0) {
    report.Area = RecordArea::kNoRecordLength;
  } else if (start < dbf::kHeaderSize + 1) {
    report.Area = RecordArea::kInsideHeader;
  }

  int64_t real_end = -1;
  if (report.RecordsKnown()) {
    if (report.RecordCount >= 0) report.MarkerExpectedAt = start + int64_t{report.RecordCount} * step;
    if (start <= length) {
      report.RecordsHeld = (length - start) / step;
      real_end = start + report.RecordsHeld * step;
      report.StrayBytes = length - real_end - (is_marker(real_end) ? 1 : 0);
    }
  }
  report.Cells = WhyNoCells(report);
  if (report.RecordsHeld > 0) {
    const size_t parts = PartsFor(report.RecordsHeld, step, threads);
    try {
      ReadParts(file, reader, parts, report);
    } catch (const std::bad_alloc&) {
      // One thread needs the least memory; without even that, what the
      // records hold is not known.
      try {
        if (parts == 1) throw;
        ReadParts(file, reader, 1, report);
      } catch (const std::bad_alloc&) {
        ForgetRecords(report);
        report.Cells = CellsSkipped::kOutOfMemory;
      }
    }
  }

  if (is_marker(report.MarkerExpectedAt)) {
    report.Marker = EndMarker::kPresent;
    report.MarkerFoundAt = report.MarkerExpectedAt;
  } else if (is_marker(real_end) || is_marker(length - 1)) {
    report.Marker = EndMarker::kMisplaced;
    report.MarkerFoundAt = is_marker(real_end) ? real_end : length - 1;
  }
}

void FindMemoFile(const std::filesystem::path& table, TableReport& report) {
  const MemoFormat format = MemoFormatOf(report.Version);
  report.MemoWanted =
      !table.empty() && format != MemoFormat::kNone &&
      std::any_of(report.Columns.begin(), report.Columns.end(), [](const ColumnReport& c) { return c.Type == 'M'; });
  if (report.MemoWanted) report.Memo = FindMemo(table, format);
}

}  // namespace

bool IsDbase7(uint8_t version) { return version == 0x04 || version == 0x8C; }

bool IsVisualFoxPro(uint8_t version) { return version >= 0x30 && version <= 0x32; }

uint8_t CheckedCellType(uint8_t version, uint8_t type) { return type == 'M' && IsVisualFoxPro(version) ? 0 : type; }

bool TableReport::DateInvalid() const { return HeaderRead && !IsRealDate(1900 + Date[0], Date[1], Date[2]); }

void InspectFile(platform::File& file, uint64_t length, TableReport& report, const std::filesystem::path& table,
                 unsigned threads) {
  report.FileLength = static_cast<int64_t>(length);
  if (report.FileLength < dbf::kHeaderSize) {
    if (report.Refused == Refusal::kNone) report.Refused = Refusal::kShort;
    return;
  }
  Reader reader(file, report.FileLength);
  ReadColumns(reader, report);
  FindMemoFile(table, report);
  ReadRecords(file, reader, threads, report);
}

namespace {

void Fail(Refusal refusal, const std::error_code& error, TableReport& report) {
  report.Refused = refusal;
  report.Detail = platform::SystemMessage(error);
}

// Why the file at path could not be opened for reading, judged by what
// is there.
void RefuseUnopened(const std::filesystem::path& path, const std::error_code& open_error, TableReport& report) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
    report.Refused = Refusal::kMissing;
  } else if (error) {
    Fail(Refusal::kUnreadable, error, report);
  } else if (std::filesystem::is_directory(status)) {
    report.Refused = Refusal::kDirectory;
  } else if (!std::filesystem::is_regular_file(status)) {
    report.Refused = Refusal::kNotNormalFile;
  } else {
    Fail(Refusal::kUnreadable, open_error, report);
  }
}

}  // namespace

TableReport InspectTable(const std::filesystem::path& path, bool seen_as_normal_file, unsigned threads) {
  TableReport report;
  const std::wstring name = platform::FileName(path);
  platform::Env& env = platform::CurrentEnv();
  std::unique_ptr<platform::File> file;
  if (seen_as_normal_file) {
    try {
      file = env.Open(name, platform::OpenMode::kReadIfWritable);
    } catch (const std::system_error&) {
      // Judged below as any other file, by the checker's own open.
    }
  }
  const bool writable = file != nullptr;
  if (!writable) {
    try {
      file = env.Open(name, platform::OpenMode::kReadOnly);
    } catch (const std::system_error& e) {
      RefuseUnopened(path, e.code(), report);
      return report;
    }
  }
  try {
    const platform::FileFacts facts = file->Facts();
    if (facts.Kind != platform::FileKind::kFile) {
      report.Refused = facts.Kind == platform::FileKind::kDirectory ? Refusal::kDirectory : Refusal::kNotNormalFile;
      return report;
    }
    if (!writable) {
      try {
        env.Open(name, platform::OpenMode::kExisting)->Close();
      } catch (const std::system_error& e) {
        Fail(Refusal::kReadOnly, e.code(), report);
      }
    }
    InspectFile(*file, facts.Length, report, path, threads);
    const platform::FileFacts after = file->Facts();
    if (after.Length != facts.Length || after.Changed != facts.Changed) throw FileChanged();
  } catch (const FileChanged&) {
    const Refusal refused = report.Refused;
    std::string detail = std::move(report.Detail);
    report = TableReport{};
    report.Refused = refused;
    report.Detail = std::move(detail);
    report.Changed = true;
  } catch (const std::system_error& e) {
    report = TableReport{};
    Fail(Refusal::kUnreadable, e.code(), report);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    report = TableReport{};
    report.Refused = Refusal::kUnreadable;
    report.Detail = e.what();
  }
  return report;
}

TableReport NotSearched(const std::error_code& error) {
  TableReport report;
  Fail(Refusal::kNotSearched, error, report);
  return report;
}

}  // namespace inspect
