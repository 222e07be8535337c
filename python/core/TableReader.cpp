/*
 * Opens a dBASE or FoxPro table and hands out the raw bytes of its records and memos. The
 * constructor reads the header and descriptors, then either works out how many whole records can
 * be read or leaves a refusal and a count of 0. ReadRecords and ReadMemo hold open_ shared, so
 * threads can read side by side, while Close holds it alone and drops the files. The memo file is
 * opened by the first ReadMemo that finds one and kept for the later ones.
 */
#include "python/core/TableReader.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "diagnosis/Names.h"
#include "platform/Process.h"
#include "table/Format.h"

namespace pycore {
namespace {

// A dBASE IV memo block starts with these 4 bytes and a 4-byte length
// that counts them.
constexpr std::array<uint8_t, 4> kDbase4Mark = {0xFF, 0xFF, 0x08, 0x00};
constexpr uint64_t kBlockHeader = 8;     // bytes before the data of a dBASE IV or a .fpt block
constexpr uint32_t kFoxProText = 1;      // the type of a .fpt block of text
constexpr size_t kMemoReadPiece = 4096;  // a dBASE III memo is read this much at a time, to its end byte

// Each byte is widened before its shift, as a byte of 0x80 or more moved up 24 bits does not fit a
// signed int. The bytes 00 00 01 02 give 258.
uint32_t Big32(const uint8_t* in) {
  return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

// Reads count bytes at offset, fewer at the end of the file.
std::string ReadUpTo(platform::File& file, uint64_t offset, uint64_t count) {
  // The whole count is allocated before the read, so a length taken from a file must first be
  // capped by what that file holds, as ReadMemo does.
  std::string bytes(count, '\0');
  bytes.resize(count == 0 ? 0 : file.ReadAt(offset, bytes.data(), bytes.size()));
  return bytes;
}

std::string ColumnName(const DbfColumn& column) {
  std::string name(reinterpret_cast<const char*>(column.Name.data()), column.Name.size());
  // A name that fills its field has no zero byte: find gives npos, and min keeps the full size.
  name.resize(std::min(name.find('\0'), name.size()));
  // For a name of blanks alone npos + 1 is 0, and the name becomes empty.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace

TableReader::TableReader(const std::filesystem::path& path)
    : path_(path), file_(platform::NativeEnv().Open(platform::FileName(path), platform::OpenMode::kReadOnly)) {
  const platform::FileFacts facts = file_->Facts();
  length_ = facts.Length;
  if (facts.Kind != platform::FileKind::kFile) {
    refusal_ = inspect::RefusalName(facts.Kind == platform::FileKind::kDirectory ? inspect::Refusal::kDirectory
                                                                                 : inspect::Refusal::kNotNormalFile);
    return;
  }
  if (length_ < static_cast<uint64_t>(dbf::kHeaderSize)) {
    refusal_ = inspect::RefusalName(inspect::Refusal::kShort);
    return;
  }
  const auto file_length = static_cast<int64_t>(length_);
  const int64_t area = dbf::DescriptorAreaSize(file_length, dbf::kMaxColumns);
  std::string bytes = ReadUpTo(*file_, 0, static_cast<uint64_t>(dbf::kHeaderSize + area));
  // A file that ends inside the descriptor area gives fewer bytes; zeros make up the rest, so that
  // decoding stays inside the buffer.
  bytes.resize(static_cast<size_t>(dbf::kHeaderSize + area), '\0');
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const DbfHeader header = dbf::DecodeHeader(data);
  version_ = header.Version;
  date_ = header.UpdateDate;
  language_driver_ = header.LanguageDriver;
  header_count_ = header.RecordCount;
  header_length_ = header.HeaderLength;
  record_length_ = header.RecordLength;

  const dbf::ColumnScan scan = dbf::ScanColumns(data + dbf::kHeaderSize, file_length, dbf::kMaxColumns);
  // Columns are taken only from descriptors the file holds whole, not from the zeros added above.
  const int held =
      static_cast<int>(std::min<int64_t>(scan.Columns, (file_length - dbf::kHeaderSize) / dbf::kDescriptorSize));
  // Byte 0 of a record is its flag. Widths of 10 and 5 give offsets 1 and 11 and leave offset at
  // 16, so a record length of 15 is refused below.
  int64_t offset = 1;
  for (int c = 0; c < held; ++c) {
    const DbfColumn column = dbf::DecodeColumn(data + dbf::kHeaderSize + int64_t{c} * dbf::kDescriptorSize);
    columns_.push_back({ColumnName(column), column.FieldType, column.Length, column.DecimalCount, offset});
    offset += column.Length;
  }
  if (scan.Overflow) {
    refusal_ = inspect::RefusalName(inspect::Refusal::kTooManyColumns);
  } else if (record_length_ <= 0 || offset > record_length_) {
    // The cells would lie outside their records.
    refusal_ = "record-length";
  } else if (header_length_ < dbf::kHeaderSize + 1) {
    refusal_ = "header-length";
  } else {
    // Division drops a record cut short: 1,000 bytes with a header of 97 and records of 16 hold
    // 56, so a header count of 60 becomes 56, and a negative one 0.
    const int64_t held_records =
        file_length > header_length_ ? (file_length - header_length_) / record_length_ : int64_t{0};
    count_ = std::clamp<int64_t>(header_count_, 0, held_records);
  }
}

void TableReader::ReadRecords(int64_t first, int64_t count, std::string& out) {
  const std::shared_lock lock(open_);
  if (!file_) throw std::logic_error("the table is closed");
  if (first < 0 || count < 0 || first + count > count_) throw std::out_of_range("records beyond the table's");
  out.resize(static_cast<size_t>(count * record_length_));
  // With a header of 97 and records of 16, records 2 to 4 are 48 bytes at offset 129.
  const auto offset = static_cast<uint64_t>(header_length_ + first * record_length_);
  if (file_->ReadAt(offset, out.data(), out.size()) != out.size()) {
    throw std::runtime_error("the table is shorter than when it was opened");
  }
}

void TableReader::ReadMemo(uint64_t block, std::string& data, bool& text) {
  const std::shared_lock lock(open_);
  if (!file_) throw std::logic_error("the table is closed");
  const inspect::MemoFormat format = inspect::MemoFormatOf(version_);
  {
    const std::lock_guard memo_lock(memo_mutex_);
    if (!memo_looked_for_) {
      // Set before the search, so a search that throws is not tried again by the next call.
      memo_looked_for_ = true;
      memo_ = inspect::FindMemo(path_, format);
      if (memo_.State == inspect::MemoState::kFound) {
        memo_file_ = platform::NativeEnv().Open(memo_.Path, platform::OpenMode::kReadOnly);
      }
    }
  }
  // Read without memo_mutex_: once looked for, the memo file changes only in Close, which waits
  // for the shared lock held here.
  if (!memo_file_) {
    throw std::runtime_error(memo_.State == inspect::MemoState::kUnreadable ? "memo-unreadable" : "memo-missing");
  }
  platform::File& memo = *memo_file_;
  const uint64_t size = memo_.BlockSize;
  // Dividing the length, not multiplying the block, keeps a huge block number from overflowing.
  // After this check start is at most the length, so left cannot wrap below 0.
  if (size == 0 || block > memo_.Length / size) throw std::runtime_error("memo-blocks");
  const uint64_t start = block * size;
  const uint64_t left = memo_.Length - start;
  text = true;
  const std::string head = ReadUpTo(memo, start, kBlockHeader);
  const auto* h = reinterpret_cast<const uint8_t*>(head.data());
  if (format == inspect::MemoFormat::kFoxPro) {
    if (head.size() < kBlockHeader) throw std::runtime_error("memo-blocks");
    text = Big32(h) == kFoxProText;
    // A .fpt length leaves out the 8 bytes of block header, unlike dBASE IV's below.
    data = ReadUpTo(memo, start + kBlockHeader, std::min<uint64_t>(Big32(h + 4), left - kBlockHeader));
    return;
  }
  if (head.size() == kBlockHeader && std::equal(kDbase4Mark.begin(), kDbase4Mark.end(), h)) {
    const auto length = static_cast<uint32_t>(dbf::DecodeFixed32(h + 4));
    // The stored length counts the header: 20 means 12 bytes of data, and anything below 8 is
    // raised to 8 and gives none.
    data = ReadUpTo(memo, start + kBlockHeader,
                    std::min<uint64_t>(std::max<uint32_t>(length, kBlockHeader), left) - kBlockHeader);
    return;
  }
  // dBASE III: the text runs to the first end byte, or to the end of the
  // file.
  data.clear();
  for (uint64_t at = start; at < memo_.Length; at += kMemoReadPiece) {
    const std::string piece = ReadUpTo(memo, at, kMemoReadPiece);
    const size_t end = piece.find(static_cast<char>(dbf::kEndMarker));
    // Without an end byte in the piece, end is npos and the whole piece is added. With the first
    // one 5,000 bytes in, 4,096 bytes come from the first piece and 904 from the second.
    data.append(piece, 0, end);
    if (end != std::string::npos || piece.empty()) return;
  }
}

void TableReader::Close() {
  const std::unique_lock lock(open_);
  if (memo_file_) memo_file_->Close();
  memo_file_.reset();
  if (file_) file_->Close();
  // The empty pointer is what makes later reads throw, and a second Close finds nothing to do.
  file_.reset();
}

}  // namespace pycore
