// The table object's state: opening, closing, the column queries and the
// file access every other operation goes through.

#include "KVDBF.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/Env.h"
#include "table/Format.h"
#include "table/TextCodec.h"

namespace {

// The header bytes that hold the date.
constexpr uint32_t kDateBytes = 0b1110;

// The bit of each header byte the span [offset, offset + count) covers.
uint32_t HeaderBytesIn(int64_t offset, int64_t count) {
  const int64_t first = std::max<int64_t>(offset, 0);
  const int64_t end = std::min<int64_t>(offset + count, dbf::kHeaderSize);
  if (first >= end) return 0;
  const uint64_t below_end = (uint64_t{1} << end) - 1;
  const uint64_t below_first = (uint64_t{1} << first) - 1;
  return static_cast<uint32_t>(below_end & ~below_first);
}

[[noreturn]] void PositionOutOfRange() {
  throw std::system_error(std::make_error_code(std::errc::invalid_argument), "table position out of range");
}

// Reads count bytes at offset of file into data; bytes beyond its end read
// as zero.
void ReadInto(platform::File& file, int64_t offset, char* data, size_t count) {
  if (offset < 0) PositionOutOfRange();
  const size_t got = file.ReadAt(static_cast<uint64_t>(offset), data, count);
  if (got < count) std::memset(data + got, 0, count - got);
}

}  // namespace

KVDBF::KVDBF() = default;

KVDBF::~KVDBF() = default;

platform::File& KVDBF::OpenFile() const {
  if (FileNumber == nullptr) {
    throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), "no table file is open");
  }
  return *FileNumber;
}

void KVDBF::ReadAt(int64_t Offset, char* Data, size_t Count) const { ReadInto(OpenFile(), Offset, Data, Count); }

void KVDBF::WriteAt(int64_t Offset, std::string_view Data) {
  platform::File& file = OpenFile();
  if (Offset < 0) PositionOutOfRange();
  // A write that fails part way leaves its header bytes unknown.
  const uint32_t header_bytes = HeaderBytesIn(Offset, static_cast<int64_t>(Data.size()));
  HeaderOnDiskKnown &= ~header_bytes;
  file.WriteAt(static_cast<uint64_t>(Offset), Data.data(), Data.size());
  for (int i = 0; i < dbf::kHeaderSize; ++i) {
    if ((header_bytes >> i & 1) != 0)
      HeaderOnDisk[static_cast<size_t>(i)] = static_cast<uint8_t>(Data[static_cast<size_t>(i - Offset)]);
  }
  HeaderOnDiskKnown |= header_bytes;
}

void KVDBF::Truncate(int64_t Length) {
  OpenFile().Truncate(static_cast<uint64_t>(Length));
  HeaderOnDiskKnown &= ~HeaderBytesIn(Length, dbf::kHeaderSize);
}

int64_t KVDBF::FileLength() const { return static_cast<int64_t>(OpenFile().Length()); }

void KVDBF::WriteHeader(uint32_t Always) {
  std::array<uint8_t, dbf::kHeaderSize> bytes{};
  dbf::EncodeHeader(Header, bytes.data());
  uint32_t changed = Always | ~HeaderOnDiskKnown;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (HeaderOnDisk[i] != bytes[i]) changed |= uint32_t{1} << i;
  }
  // Each run of changed bytes goes out in one write.
  for (int start = 0; start < dbf::kHeaderSize;) {
    int end = start;
    while (end < dbf::kHeaderSize && (changed >> end & 1) != 0) ++end;
    if (end > start) {
      WriteAt(start,
              std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, static_cast<size_t>(end - start)));
    }
    start = end + 1;
  }
}

platform::Env& KVDBF::FileEnv() const { return FileEnvironment != nullptr ? *FileEnvironment : platform::CurrentEnv(); }

void KVDBF::StampDate() {
  const platform::Date today = FileEnv().LocalDate();
  Header.UpdateDate = dbf::DateBytes(today.Year, today.Month, today.Day);
}

bool KVDBF::RowInRange(int32_t RowNumber) const { return RowNumber >= 1 && RowNumber <= Header.RecordCount; }

int64_t KVDBF::RecordStart(int32_t RowNumber) const {
  return int64_t{Header.HeaderLength} + (int64_t{RowNumber} - 1) * Header.RecordLength;
}

int64_t KVDBF::EndPosition() const {
  return int64_t{Header.HeaderLength} + int64_t{Header.RecordCount} * Header.RecordLength;
}

bool KVDBF::OpenDBF(const std::wstring& FileName) {
  if (OpenFlag) return false;
  platform::Env& env = platform::CurrentEnv();
  if (!env.IsNormalFile(FileName)) return false;
  std::unique_ptr<platform::File> file = env.Open(FileName, platform::OpenMode::kExisting);
  // The open file is judged before any read: a device that passed the
  // look-up by name (COM1, AUX on Windows) would wait for its data.
  if (file->Facts().Kind != platform::FileKind::kFile) return false;

  // One read takes the header and every descriptor block the rule below
  // can reach: a block is read only while 33 bytes remain from its start,
  // and the block that would take the count past 255 is the last one, so
  // a file of at least this many bytes has enough of them to decide every
  // step. A shorter read tells the file's length. Bytes beyond the end of
  // the file stay zero.
  const int64_t blocks_at_most = dbf::kMaxColumns + 1 - ColumnCount;
  std::string bytes(static_cast<size_t>(dbf::kHeaderSize + blocks_at_most * dbf::kDescriptorSize + 1), '\0');
  const auto length = static_cast<int64_t>(file->ReadAt(0, bytes.data(), bytes.size()));
  if (length < dbf::kHeaderSize) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());

  // HeaderLength is not trusted to count the columns: see
  // doc/table_format.md. A file at least as long as the read scans as its
  // true length would, the scan never going past the block that would
  // take the count past 255.
  const int limit = dbf::kMaxColumns - ColumnCount;
  const dbf::ColumnScan scan = dbf::ScanColumns(data + dbf::kHeaderSize, length, limit);
  if (scan.Overflow) throw std::overflow_error("table has more than 255 columns");

  // Only an open that succeeds changes the object. The last block read,
  // the terminator's among them, fills the slot after the last column.
  Header = dbf::DecodeHeader(data);
  std::copy_n(data, dbf::kHeaderSize, HeaderOnDisk.begin());
  HeaderOnDiskKnown = ~uint32_t{0};
  // At most kMaxColumns + 1 blocks: neither the int sum nor the product
  // below can overflow.
  // NOLINTBEGIN(bugprone-misplaced-widening-cast,bugprone-implicit-widening-of-multiplication-result)
  for (int block = 0; block < scan.Blocks; ++block) {
    Columns[static_cast<size_t>(ColumnCount + block)] =
        dbf::DecodeColumn(data + dbf::kHeaderSize + block * dbf::kDescriptorSize);
  }
  // NOLINTEND(bugprone-misplaced-widening-cast,bugprone-implicit-widening-of-multiplication-result)
  ColumnCount = static_cast<uint8_t>(ColumnCount + scan.Columns);
  FileNumber = std::move(file);
  FileEnvironment = &env;
  OpenFlag = true;
  CurrentFileName = FileName;
  return true;
}

void KVDBF::CloseDBF() {
  OpenFile();
  StampDate();
  // The date is written whatever the file holds there; every other header
  // byte only where this object changed it and has not written it yet, so
  // what another program wrote meanwhile (an append's record count, say)
  // stays.
  WriteHeader(kDateBytes);
  // The object is closed from here on, whatever the close reports: the
  // file is given up either way.
  std::unique_ptr<platform::File> file = std::move(FileNumber);
  FileEnvironment = nullptr;
  CurrentFileName.clear();
  OpenFlag = false;
  file->Close();
}

bool KVDBF::IsDbfOpen() const { return OpenFlag; }

std::wstring KVDBF::DatabaseName() const { return CurrentFileName; }

int32_t KVDBF::RowsCount() const { return Header.RecordCount; }

uint8_t KVDBF::ColumnsCount() const { return ColumnCount; }

std::wstring KVDBF::GetColName(uint8_t ColNumber) const {
  if (ColNumber < 1 || ColNumber > ColumnCount) return L"";
  const auto& name = Columns[ColNumber - 1].Name;
  return dbf::FromAnsi(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

uint8_t KVDBF::GetColType(uint8_t ColNumber) const {
  if (ColNumber < 1 || ColNumber > ColumnCount) return 0;
  return Columns[ColNumber - 1].FieldType;
}

uint8_t KVDBF::GetColSize(uint8_t ColNumber) const {
  if (ColNumber < 1 || ColNumber > ColumnCount) return 0;
  const uint8_t length = Columns[ColNumber - 1].Length;
  if (length == 0) throw std::overflow_error("a column of width 0 has no size");
  return static_cast<uint8_t>(length - 1);
}
