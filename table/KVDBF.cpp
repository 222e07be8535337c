// The table object's state: opening, closing, the column queries and the
// file access every other operation goes through.

#include "KVDBF.h"

#include <stdexcept>
#include <system_error>

#include "../platform/Platform.h"
#include "Format.h"
#include "TextCodec.h"

namespace {

// Reads count bytes at offset of file; bytes beyond its end read as zero.
std::string ReadFrom(platform::File& file, int64_t offset, int64_t count) {
  if (offset < 0 || count < 0) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), "table position out of range");
  }
  std::string bytes(static_cast<size_t>(count), '\0');
  file.ReadAt(static_cast<uint64_t>(offset), bytes.data(), bytes.size());
  return bytes;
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

std::string KVDBF::ReadAt(int64_t Offset, int64_t Count) const { return ReadFrom(OpenFile(), Offset, Count); }

void KVDBF::WriteAt(int64_t Offset, std::string_view Data) const {
  platform::File& file = OpenFile();
  if (Offset < 0) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), "table position out of range");
  }
  file.WriteAt(static_cast<uint64_t>(Offset), Data.data(), Data.size());
}

int64_t KVDBF::FileLength() const { return static_cast<int64_t>(OpenFile().Length()); }

void KVDBF::WriteHeader() const {
  char bytes[dbf::kHeaderSize];
  dbf::EncodeHeader(Header, reinterpret_cast<uint8_t*>(bytes));
  WriteAt(0, std::string_view(bytes, sizeof bytes));
}

void KVDBF::StampDate() {
  const platform::Date today = platform::LocalDate();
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
  platform::FileSystem& files = platform::Files();
  if (!files.IsNormalFile(FileName)) return false;
  std::unique_ptr<platform::File> file = files.Open(FileName, platform::OpenMode::kExisting);
  const auto length = static_cast<int64_t>(file->Length());
  if (length < dbf::kHeaderSize) return false;

  Header = dbf::DecodeHeader(reinterpret_cast<const uint8_t*>(ReadFrom(*file, 0, dbf::kHeaderSize).data()));

  // HeaderLength is not trusted to count the columns: descriptors are read
  // until the terminator block, or until fewer than a block and a byte
  // remain. See doc/table_format.md.
  int64_t position = dbf::kHeaderSize;
  do {
    const std::string block = ReadFrom(*file, position, dbf::kDescriptorSize);
    position += dbf::kDescriptorSize;
    Columns[ColumnCount] = dbf::DecodeColumn(reinterpret_cast<const uint8_t*>(block.data()));
    if (static_cast<uint8_t>(block[0]) == dbf::kTerminator) break;
    if (ColumnCount == dbf::kMaxColumns) throw std::overflow_error("table has more than 255 columns");
    ++ColumnCount;
  } while (length - position >= dbf::kDescriptorSize + 1);

  FileNumber = std::move(file);
  OpenFlag = true;
  CurrentFileName = FileName;
  return true;
}

void KVDBF::CloseDBF() {
  OpenFile();
  StampDate();
  WriteHeader();
  FileNumber.reset();
  CurrentFileName.clear();
  OpenFlag = false;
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
