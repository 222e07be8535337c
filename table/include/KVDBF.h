// KVDBF: reads and writes dBASE III table files (.dbf) byte by byte.
//
// This is the library's public interface. The file layout it reads and
// writes is described in doc/table_format.md.
//
// Two channels are kept apart. A refusal (a row or column number out of
// range, an object in the wrong state, a missing or too short file, a full
// column table) is an ordinary result: false, "", 0 or no action. A failure
// of the platform is an exception derived from std::exception:
// std::system_error for a file that cannot be opened, read or written (or
// an operation on an object without an open file), std::overflow_error for
// a value that does not fit a narrow field, std::out_of_range for an index
// beyond an array.
//
// Row and column numbers count from 1. Text is Unicode; in the file it is
// bytes of the ANSI code page, additionally passed through the OEM (DOS)
// code page when an operation's UseOEM argument is true.
//
// The library never changes how the process handles signals. On Linux a
// write beyond the process's file-size limit (RLIMIT_FSIZE) raises SIGXFSZ,
// which ends the process by default; a caller that runs under such a limit
// must ignore SIGXFSZ (signal(SIGXFSZ, SIG_IGN)) to get std::system_error
// (EFBIG) from the write instead.

#ifndef ZENTROVA_TABLE_KVDBF_H_
#define ZENTROVA_TABLE_KVDBF_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Env;
class File;
}  // namespace platform

// The 32-byte table header, as held in memory. Only its packed
// little-endian form ever reaches the file.
struct DbfHeader {
  uint8_t Version = 0;                   // 3 in created tables
  std::array<uint8_t, 3> UpdateDate{};   // 100 + year % 100, month, day
  int32_t RecordCount = 0;               // number of records
  int16_t HeaderLength = 0;              // offset of the first record
  int16_t RecordLength = 0;              // one record, deletion flag included
  std::array<uint8_t, 16> Reserved12{};  // bytes 12..27, carried unchanged
  uint8_t Reserved28 = 0;                // byte 28, carried unchanged
  uint8_t LanguageDriver = 0;            // 0x65 (code page 866) in created tables
  std::array<uint8_t, 2> Reserved30{};   // bytes 30..31, carried unchanged
};

// One 32-byte column descriptor, as held in memory.
struct DbfColumn {
  std::array<uint8_t, 11> Name{};        // name bytes, space or zero padded
  uint8_t FieldType = 0;                 // type letter: 'C', 'N', 'D', 'L', ...
  int32_t Displacement = 0;              // carried as read, never computed
  uint8_t Length = 0;                    // width in bytes
  uint8_t DecimalCount = 0;              // number of decimals
  std::array<uint8_t, 14> Reserved18{};  // bytes 18..31, carried as held
};

// A table object works on at most one file at a time. It owns that file
// from a successful OpenDBF or CreateDBF until CloseDBF; it cannot be
// copied, and destroying it without CloseDBF releases the file and writes
// nothing. The column definitions and the header outlive CloseDBF.
class KVDBF {
 public:
  KVDBF();
  ~KVDBF();
  KVDBF(const KVDBF&) = delete;
  KVDBF& operator=(const KVDBF&) = delete;

  // Appends Count blank records (all bytes spaces) and the end marker, then
  // writes the new record count (see CloseDBF for which header bytes are
  // written; the date is not stamped). Returns false,
  // writing nothing, when Count is 0, the record length is below 1 or the
  // file does not hold a byte after its last record. Throws, before anything
  // is written, std::invalid_argument for a negative Count and
  // std::overflow_error when Count records take more than 2^31 - 1 bytes or
  // the record count would pass 2^31 - 1, and std::invalid_argument when the
  // header's record count is negative. The count in memory and on disk is
  // raised only after the records are written.
  bool AddEmptyRows(int32_t Count);

  // Appends one live record whose data is RowCols fitted to the record's
  // data length (exactly RecordLength - 1 bytes), and the end marker, then
  // writes the new record count (see CloseDBF for which header bytes are
  // written; the date is not stamped). Returns false,
  // writing nothing, when the record length is below 1 or the file does not
  // hold a byte after its last record. Throws, before anything is written,
  // std::overflow_error when the record count would pass 2^31 - 1 and
  // std::invalid_argument when the header's record count is negative. Every
  // refusal is decided before the record is converted.
  bool AddRow(const std::wstring& RowCols, bool UseOEM = true);

  // Defines one more column on a closed object. Returns false when a table
  // is open, 255 columns are defined or Caption is longer than 11
  // characters. Throws std::overflow_error when a caption character, ColType
  // or Length does not fit a byte; the column count is then unchanged.
  bool AddColumn(const std::wstring& Caption, int32_t ColType, int16_t Length, uint8_t DecimalCount = 0);

  // Drops the last column definition of a closed object; its slot keeps its
  // bytes.
  void RemoveColumn();

  // Drops every column definition of a closed object; the slots keep their
  // bytes, so columns defined afterwards reuse their Displacement and
  // reserved bytes.
  void ResetColumns();

  // Zeroes every defined column slot and drops the definitions, open or not.
  void EraseColumns();

  // Writes a new table with the defined columns and no records, and leaves
  // it open. Returns false, changing nothing, when no column is defined or
  // a table is open (that table stays open). Returns false, holding no file,
  // when the record length overflows 32767 or the file cannot be opened or
  // written.
  bool CreateDBF(const std::wstring& FileName);

  // Opens an existing table and adds its column descriptors after the
  // columns the object already holds. The name is taken literally. Returns
  // false, changing nothing, when this object already has a table open
  // (that table stays open). Returns false, holding no file, when FileName
  // is not an existing regular file or the file is shorter than 32 bytes.
  // Throws std::system_error when the file cannot be opened for reading and
  // writing or read, and std::overflow_error when its descriptors would
  // take the column count past 255; no file is held then either. An open
  // that returns false or throws leaves the header, the columns and the
  // column count as they were.
  bool OpenDBF(const std::wstring& FileName);

  // Stamps today's date into the header, writes it (bytes 1..3) and closes
  // the file. Of the other 29 header bytes only those are written that
  // differ from what this object read or last wrote there (its own record
  // writes and shortening included), so that a header field another
  // program changed meanwhile, such as the record count after an append,
  // is kept; for a file no other program touched, the file ends as if the
  // whole header had been written. Throws std::system_error when no file is
  // open or the header cannot be written (the file then stays open), and
  // when the system reports an error as the file is closed (data that did
  // not reach the file): the object is closed then, since the file is
  // given up either way.
  void CloseDBF();

  // The number of columns defined, 0..255.
  uint8_t ColumnsCount() const;

  // The header's record count.
  int32_t RowsCount() const;

  // The record's data (everything after the deletion flag) as one string of
  // RecordLength - 1 characters, zero bytes as U+0000; "" when no column is
  // defined, the row is out of range or the record length is 1 or less.
  std::wstring GetRow(int32_t RowNumber, bool UseOEM = true);

  // Fills ColumnsArray with one string per column, zero bytes as spaces.
  // Returns false, leaving ColumnsArray alone, when no column is defined or
  // the row is out of range. Throws std::out_of_range when the columns are
  // wider than the record's data (ColumnsArray is then partly filled).
  bool GetRowCols(std::vector<std::wstring>& ColumnsArray, int32_t RowNumber, bool UseOEM = true);

  // One cell as a string of the column's width; "" when the row or column
  // is out of range.
  std::wstring GetColumn(int32_t RowNumber, int32_t ColNumber, bool UseOEM = true);

  // Overwrites the record's data with Value fitted to its length, exactly
  // RecordLength - 1 bytes; the deletion flag is kept. Does nothing when no
  // column is defined or the row is out of range.
  void ReplaceRow(int32_t RowNumber, const std::wstring& Value, bool UseOEM = true);

  // Overwrites the record's cells from the first, one per element of
  // ColumnsArray and at most ColumnCount; short values are padded with zero
  // bytes before the OEM conversion, which stops at the first zero byte.
  // Later cells keep their bytes. Does nothing when no column is defined or
  // the row is out of range. Throws std::out_of_range, writing nothing, when
  // the cells would end beyond the record's last byte.
  void ReplaceRowCols(const std::vector<std::wstring>& ColumnsArray, int32_t RowNumber, bool UseOEM = true);

  // Overwrites one cell; a short value is padded with spaces on the right
  // in a "C" column and on the left in any other, a long one is cut to the
  // width. Does nothing when no column is defined, the row or column is out
  // of range, or the column's width is 0. Throws std::out_of_range, writing
  // nothing, when the cell would end beyond the record's last byte.
  void ReplaceColumn(int32_t RowNumber, int32_t ColNumber, const std::wstring& Value, bool UseOEM = true);

  // True when the record's flag byte is '*'; false for any other flag and
  // for a row out of range.
  bool IsRowDeleted(int32_t RowNumber);

  // Sets the record's flag to '*' (DeleteFlag true) or ' ' (false). Does
  // nothing when the row is out of range.
  void DeleteRow(int32_t RowNumber, bool DeleteFlag = true);

  // The column's type byte (67 for "C"), or 0 when out of range.
  uint8_t GetColType(uint8_t ColNumber) const;

  // The column's width minus 1, or 0 when out of range. Throws
  // std::overflow_error for a column of width 0.
  uint8_t GetColSize(uint8_t ColNumber) const;

  // The column's 11 name bytes as 11 characters, zero padding as U+0000;
  // "" when out of range.
  std::wstring GetColName(uint8_t ColNumber) const;

  // True between a successful OpenDBF or CreateDBF and CloseDBF.
  bool IsDbfOpen() const;

  // Removes the records whose flag is not ' ' for good, keeping the order of
  // the others, then writes the new record count (its 4 bytes only) and end
  // marker and shortens the open file behind it (the file held, whatever
  // its name is now); when it cannot be shortened, shows the critical
  // message "Cannot set EOF" / "CreateFile failed!" and the file keeps its
  // length. The header's date is not stamped. Bytes the header claims beyond the end of the file read as
  // zeros: records that start there are dropped, a live one cut short keeps
  // zeros for its missing bytes. Memory use is bounded (about a megabyte)
  // whatever the table's size; the live records are moved first, so a
  // failure part way loses none of them. Throws, before anything is
  // written, std::invalid_argument when the record length is not positive
  // or the record count is negative, and std::overflow_error when the
  // record area is larger than 2^31 - 1 bytes.
  void Defrag();

  // The name the table was opened or created under; "" when closed.
  std::wstring DatabaseName() const;

 private:
  // Reads Count bytes at Offset into Data, which has room for them; bytes
  // beyond the end of the file read as zero.
  void ReadAt(int64_t Offset, char* Data, size_t Count) const;
  // Writes Data at Offset, keeping HeaderOnDisk up to date.
  void WriteAt(int64_t Offset, std::string_view Data);
  // Shortens or lengthens the open file to Length bytes.
  void Truncate(int64_t Length);
  int64_t FileLength() const;
  platform::File& OpenFile() const;
  // Writes the header bytes that differ from HeaderOnDisk or that it does
  // not know, and those whose bits are set in Always (bit i: byte i).
  void WriteHeader(uint32_t Always = 0);
  void StampDate();
  // The env this object opened or created its file with; the one in use
  // when it holds none.
  platform::Env& FileEnv() const;
  // Writes Count into the header's record count field on disk and in
  // Header, leaving alone any of its bytes that the first Count records
  // cover.
  void WriteRecordCount(int32_t Count);

  bool RowInRange(int32_t RowNumber) const;
  int64_t RecordStart(int32_t RowNumber) const;
  int64_t EndPosition() const;
  // Bytes of a record after its flag: RecordLength - 1, and 0 when the
  // header claims no more than the flag.
  int64_t DataLength() const;
  // Offset of a cell: the record's data start plus the widths of the
  // columns before ColNumber (1..ColumnCount).
  int64_t CellStart(int32_t RowNumber, int32_t ColNumber) const;
  // Throws std::out_of_range when Width bytes from a record's data start
  // would end beyond the record.
  void RequireInRecord(int64_t Width) const;

  std::array<DbfColumn, 256> Columns{};
  uint8_t ColumnCount = 0;
  DbfHeader Header{};
  std::unique_ptr<platform::File> FileNumber;
  // Taken by OpenDBF and CreateDBF, given up by CloseDBF: the later calls
  // of an open table go to the env its file came from, whatever env is in
  // use by then.
  platform::Env* FileEnvironment = nullptr;
  bool OpenFlag = false;
  std::wstring CurrentFileName;
  // The file's first 32 bytes as this object read or last wrote them, and
  // which of them it knows (bit i: byte i); a write that failed or a
  // shortening leaves the bytes it reached unknown.
  std::array<uint8_t, 32> HeaderOnDisk{};
  uint32_t HeaderOnDiskKnown = 0;
};

#endif  // ZENTROVA_TABLE_KVDBF_H_
