// Helpers for the tests: a temporary folder, whole-file reads and writes,
// and a builder for table files byte by byte.

#ifndef ZENTROVA_TESTING_TESTSUPPORT_H_
#define ZENTROVA_TESTING_TESTSUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::string;

// A fresh folder under the system's temporary folder, removed with its
// contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// The path as the table class takes it.
std::wstring Wide(const std::filesystem::path& path);

struct ColumnLayout {
  std::string name;  // up to 11 bytes, zero padded unless pad is given
  char type;
  uint8_t length;
  uint8_t decimals = 0;
  char pad = '\0';
};

// The bytes of a table: header, descriptors, terminator, records, end
// marker. Each record is its flag byte followed by its data.
struct TableLayout {
  std::vector<ColumnLayout> columns;
  std::vector<Bytes> records;
  bool end_marker = true;
  int32_t record_count = -1;   // the header's claim; -1: records.size()
  int16_t header_length = -1;  // -1: 32 * columns + 33
  int16_t record_length = -1;  // -1: 1 + sum of lengths
};
Bytes BuildTable(const TableLayout& layout);

// Little-endian field values put into file bytes, e.g. header claims
// that BuildTable's defaults cannot express.
void PutFixed32(Bytes& bytes, size_t offset, int32_t value);
void PutFixed16(Bytes& bytes, size_t offset, int16_t value);

// Little-endian field values read back from file bytes.
int32_t Fixed32At(const Bytes& bytes, size_t offset);
int16_t Fixed16At(const Bytes& bytes, size_t offset);

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_TESTSUPPORT_H_
