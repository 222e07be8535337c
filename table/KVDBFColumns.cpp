// Column definition on a closed object, and writing a new empty table with
// the defined columns.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "KVDBF.h"
#include "platform/Env.h"
#include "table/Format.h"
#include "table/TextCodec.h"

namespace {

constexpr size_t kNameSize = dbf::kNameSize;

// The value as one byte; throws std::overflow_error when it is outside
// 0..255.
uint8_t ToByte(int32_t value, const char* what) {
  if (value < 0 || value > 0xFF) throw std::overflow_error(std::string(what) + " does not fit a byte");
  return static_cast<uint8_t>(value);
}

// The ANSI code of one character; throws std::overflow_error when the
// conversion does not give exactly one byte.
uint8_t AnsiByte(wchar_t character) {
  const std::string bytes = dbf::ToAnsi(std::wstring_view(&character, 1));
  if (bytes.size() != 1) throw std::overflow_error("a caption character does not fit a byte");
  return static_cast<uint8_t>(bytes[0]);
}

}  // namespace

bool KVDBF::AddColumn(const std::wstring& Caption, int32_t ColType, int16_t Length, uint8_t DecimalCount) {
  if (IsDbfOpen() || ColumnCount == dbf::kMaxColumns || Caption.size() > kNameSize) return false;
  // The slot beyond the count is filled in place: a value that does not fit
  // leaves the count unchanged, whatever the slot already took.
  DbfColumn& slot = Columns[ColumnCount];
  for (size_t i = 0; i < kNameSize; ++i) slot.Name[i] = i < Caption.size() ? AnsiByte(Caption[i]) : ' ';
  slot.FieldType = ToByte(ColType, "a column type");
  slot.Length = ToByte(Length, "a column length");
  slot.DecimalCount = DecimalCount;
  ++ColumnCount;
  return true;
}

void KVDBF::RemoveColumn() {
  if (!IsDbfOpen() && ColumnCount > 0) --ColumnCount;
}

void KVDBF::ResetColumns() {
  if (!IsDbfOpen()) ColumnCount = 0;
}

void KVDBF::EraseColumns() {
  std::fill_n(Columns.begin(), ColumnCount, DbfColumn{});
  ColumnCount = 0;
}

bool KVDBF::CreateDBF(const std::wstring& FileName) {
  if (ColumnCount == 0 || IsDbfOpen()) return false;

  Header = DbfHeader{};
  Header.Version = dbf::kVersion;
  Header.HeaderLength = static_cast<int16_t>(dbf::kHeaderSize + dbf::kDescriptorSize * ColumnCount + 1);
  Header.RecordCount = 0;
  int32_t record_length = 1;  // the deletion flag
  for (size_t i = 0; i < ColumnCount; ++i) record_length += Columns[i].Length;
  if (record_length > std::numeric_limits<int16_t>::max()) return false;
  Header.RecordLength = static_cast<int16_t>(record_length);
  platform::Env& env = platform::CurrentEnv();
  StampDate();
  Header.LanguageDriver = dbf::kLanguageDriver;

  try {
    FileNumber = env.Open(FileName, platform::OpenMode::kCreate);
    // Header, descriptors, terminator and end marker in one write; a longer
    // file keeps its bytes beyond the end marker.
    std::string bytes(static_cast<size_t>(Header.HeaderLength) + 1, '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    dbf::EncodeHeader(Header, out);
    for (size_t i = 0; i < ColumnCount; ++i) {
      dbf::EncodeColumn(Columns[i], out + dbf::kHeaderSize + dbf::kDescriptorSize * i);
    }
    bytes[bytes.size() - 2] = static_cast<char>(dbf::kTerminator);
    bytes[bytes.size() - 1] = static_cast<char>(dbf::kEndMarker);
    WriteAt(0, bytes);
    CurrentFileName = FileName;
  } catch (const std::exception&) {
    // Every failure is reported as false, and no file is held afterwards.
    FileNumber.reset();
    CurrentFileName.clear();
    return false;
  }
  FileEnvironment = &env;
  OpenFlag = true;
  return true;
}
