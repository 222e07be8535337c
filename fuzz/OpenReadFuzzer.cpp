// Opens arbitrary bytes as a table and asks every query over every column
// it reports and a few beyond. Checks each answer against the file's bytes
// and that closing changes nothing but the date.

#include <cstddef>
#include <cstdint>

#include "../table/Format.h"
#include "FuzzSupport.h"
#include "KVDBF.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Check;
using fuzz_support::Guarded;

// Byte at offset, or zero beyond the end, as the class reads it.
uint8_t ByteAt(const Bytes& file, size_t offset) {
  return offset < file.size() ? static_cast<uint8_t>(file[offset]) : 0;
}

// The column count the descriptor scan gives, or -1 when it passes 255.
int ExpectedColumns(const Bytes& file) {
  const auto size = static_cast<int64_t>(file.size());
  int64_t position = dbf::kHeaderSize;
  int count = 0;
  do {
    const uint8_t first = ByteAt(file, static_cast<size_t>(position));
    position += dbf::kDescriptorSize;
    if (first == dbf::kTerminator) break;
    if (count == dbf::kMaxColumns) return -1;
    ++count;
  } while (size - position >= dbf::kDescriptorSize + 1);
  return count;
}

void CheckColumnQueries(KVDBF& table, const Bytes& file) {
  const int count = table.ColumnsCount();
  for (int c = 0; c <= 255; ++c) {
    const auto column = static_cast<uint8_t>(c);
    const bool in_range = c >= 1 && c <= count;
    const size_t descriptor = static_cast<size_t>(dbf::kHeaderSize + dbf::kDescriptorSize * (c - 1));
    const std::wstring name = table.GetColName(column);
    Check(name.size() == (in_range ? 11u : 0u), "GetColName gives 11 characters in range and none beyond");
    Check(table.GetColType(column) == (in_range ? ByteAt(file, descriptor + 11) : 0), "GetColType");
    const uint8_t length = in_range ? ByteAt(file, descriptor + 16) : 1;
    const bool sized = Guarded([&] {
      Check(table.GetColSize(column) == static_cast<uint8_t>(length - 1), "GetColSize gives the width minus 1");
    });
    Check(sized == (length != 0), "GetColSize fails exactly for a column of width 0");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  fuzz_support::WriteTable(file);

  KVDBF table;
  bool opened = false;
  const bool completed = Guarded([&] { opened = table.OpenDBF(fuzz_support::WideTablePath()); });
  const int expected = ExpectedColumns(file);
  Check(completed == (size < dbf::kHeaderSize || expected >= 0), "OpenDBF fails exactly past 255 columns");
  Check(opened == (size >= dbf::kHeaderSize && expected >= 0), "OpenDBF refuses exactly the short files");
  Check(table.IsDbfOpen() == opened, "IsDbfOpen follows OpenDBF");
  if (!opened) return 0;

  Check(table.ColumnsCount() == expected, "the descriptor scan");
  Check(table.RowsCount() == dbf::DecodeFixed32(data + dbf::kRecordCountOffset), "RowsCount");
  CheckColumnQueries(table, file);

  table.CloseDBF();
  const Bytes after = fuzz_support::ReadTable();
  Check(after.size() == file.size(), "closing keeps the length");
  Check(after[0] == file[0] && after.compare(4, Bytes::npos, file, 4, Bytes::npos) == 0,
        "closing changes only the date");
  return 0;
}
