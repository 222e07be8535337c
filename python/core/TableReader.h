// A table opened for reading only: its header, its columns and the bytes
// of its records. The file is opened once, for reading only, and never
// written, locked or stamped; the memo file beside it likewise, when a
// memo cell is first read.

#ifndef ZENTROVA_PYTHON_CORE_TABLEREADER_H_
#define ZENTROVA_PYTHON_CORE_TABLEREADER_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "diagnosis/Memo.h"
#include "platform/Env.h"

namespace pycore {

struct ReaderColumn {
  std::string Name;  // the name bytes before the first zero byte, trailing spaces removed
  uint8_t Type = 0;
  int Width = 0;
  int Decimals = 0;
  int64_t Offset = 0;  // of the column's first byte within a record, the flag at 0
};

class TableReader {
 public:
  // Opens the table at path for reading only, without waiting for a pipe
  // or a device, and reads its header and descriptors. Throws
  // std::system_error when the file cannot be opened or read. A file the
  // checker would refuse, or whose records cannot be found, opens all the
  // same with Refusal() saying why.
  explicit TableReader(const std::filesystem::path& path);

  // Why the records cannot be read: "" when they can; else the
  // inspection's name of the refusal ("directory", "not-normal-file",
  // "short", "too-many-columns") or of the figure that keeps the records
  // from being found ("record-length", "header-length").
  const std::string& Refusal() const { return refusal_; }

  uint8_t Version() const { return version_; }
  const std::array<uint8_t, 3>& Date() const { return date_; }
  uint8_t LanguageDriver() const { return language_driver_; }
  int32_t HeaderCount() const { return header_count_; }
  int64_t HeaderLength() const { return header_length_; }
  int64_t RecordLength() const { return record_length_; }
  const std::vector<ReaderColumn>& Columns() const { return columns_; }

  // The records read: the header's count, or the whole records the file
  // held when it was opened where it held fewer. Records another program
  // appends later are not counted.
  int64_t Count() const { return count_; }

  // Reads records first to first + count - 1 (from 0, inside Count())
  // into out, RecordLength() bytes each. Throws std::system_error when the
  // file cannot be read, std::runtime_error when it is shorter than when
  // it was opened.
  void ReadRecords(int64_t first, int64_t count, std::string& out);

  // The memo file's text or data at block; its bytes in data, and whether
  // it is text (a .fpt block of another type is binary). Throws
  // std::runtime_error naming the memo file's state when there is none to
  // read, std::system_error when it cannot be read.
  void ReadMemo(uint64_t block, std::string& data, bool& text);

  // Closes the files; waits for reads on other threads to end. Reads
  // after it throw std::logic_error.
  void Close();

  // Threads: any number may read at once.

 private:
  // Open for the reads, exclusive for Close.
  std::shared_mutex open_;
  std::filesystem::path path_;
  std::unique_ptr<platform::File> file_;
  std::string refusal_;
  uint64_t length_ = 0;
  uint8_t version_ = 0;
  std::array<uint8_t, 3> date_{};
  uint8_t language_driver_ = 0;
  int32_t header_count_ = 0;
  int64_t header_length_ = 0;
  int64_t record_length_ = 0;
  int64_t count_ = 0;
  std::vector<ReaderColumn> columns_;

  std::mutex memo_mutex_;  // the memo file is looked for once
  bool memo_looked_for_ = false;
  inspect::MemoFile memo_;
  std::unique_ptr<platform::File> memo_file_;
};

}  // namespace pycore

#endif  // ZENTROVA_PYTHON_CORE_TABLEREADER_H_
