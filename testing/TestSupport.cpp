/*
 * Supplies tests with files on disk and the bytes to put in them. BuildTable assembles a whole
 * table in memory, WriteFile stores it, and ReadFile with Fixed32At or Fixed16At looks at what the
 * code under test left behind. The numeric helpers work on bytes already in the buffer and never
 * lengthen it.
 */
#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  // The counter keeps folders apart when two are made within one clock tick; it is atomic because
  // threads may share it.
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("zentrova-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights, and without them the contents could not be
  // deleted. Both calls report into an error code, so the destructor does not throw over a failed
  // cleanup.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

void PutFixed32(Bytes& out, size_t offset, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutFixed16(Bytes& out, size_t offset, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  out[offset] = static_cast<char>(v & 0xFF);
  out[offset + 1] = static_cast<char>(v >> 8);
}

Bytes BuildTable(const TableLayout& layout) {
  // Starts at 1 for the flag byte: columns of 20 and 3 give 24.
  int record_length = 1;
  for (const ColumnLayout& c : layout.columns) record_length += c.length;

  Bytes out(32, '\0');
  out[0] = 3;
  out[1] = 120;
  out[2] = 1;
  out[3] = 2;
  PutFixed32(out, 4, layout.record_count >= 0 ? layout.record_count : static_cast<int32_t>(layout.records.size()));
  // Two columns give 32 * 2 + 33 = 97: the header, two descriptors and the terminator byte.
  PutFixed16(out, 8,
             layout.header_length >= 0 ? layout.header_length : static_cast<int16_t>(32 * layout.columns.size() + 33));
  PutFixed16(out, 10, layout.record_length >= 0 ? layout.record_length : static_cast<int16_t>(record_length));
  out[29] = 0x65;

  for (const ColumnLayout& c : layout.columns) {
    Bytes d(32, '\0');
    for (size_t i = 0; i < 11; ++i) d[i] = i < c.name.size() ? c.name[i] : c.pad;
    d[11] = c.type;
    d[16] = static_cast<char>(c.length);
    d[17] = static_cast<char>(c.decimals);
    out += d;
  }
  out += '\x0D';
  for (const Bytes& r : layout.records) out += r;
  if (layout.end_marker) out += '\x1A';
  return out;
}

int32_t Fixed32At(const Bytes& bytes, size_t offset) {
  uint32_t v = 0;
  // Goes from the highest byte down. The cast to uint8_t stops a byte of 0x80 or more from being
  // sign-extended over the bytes already gathered.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes.at(offset + i));
  return static_cast<int32_t>(v);
}

int16_t Fixed16At(const Bytes& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                              (static_cast<uint8_t>(bytes.at(offset + 1)) << 8));
}

}  // namespace testing_support
