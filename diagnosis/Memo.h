// The memo file beside a table: whether it is there, and which block
// numbers lie inside it. It is only ever opened for reading, through the
// env in use.

#ifndef ZENTROVA_DIAGNOSIS_MEMO_H_
#define ZENTROVA_DIAGNOSIS_MEMO_H_

#include <cstdint>
#include <filesystem>
#include <string>

namespace inspect {

// The kind of memo file a table's version byte calls for.
enum class MemoFormat {
  kNone,     // the version has no memo file
  kDbase,    // .dbt of dBASE III, 0x83: blocks of 512
  kDbaseIv,  // .dbt of dBASE IV, 0x8B: its header gives the block size
  kFoxPro,   // .fpt: 0xF5
};

// Where a memo file's block size comes from.
enum class BlockSizeFrom {
  kHeader,   // the memo file's header declares it
  kFormat,   // dBASE III's are 512, always
  kDefault,  // a dBASE IV header that declares none: 512 is taken
};

MemoFormat MemoFormatOf(uint8_t version);

// Block numbers from First up to, not including, End.
struct BlockRange {
  uint64_t First = 0;
  uint64_t End = 0;
  bool Holds(uint64_t block) const { return block >= First && block < End; }
};

enum class MemoState {
  kMissing,     // no memo file beside the table
  kUnreadable,  // one is there but cannot be opened or read, or is no normal file
  kFound,       // found and its header read
};

struct MemoFile {
  MemoState State = MemoState::kMissing;
  std::wstring Path;       // the file found, for kFound and kUnreadable
  std::string Detail;      // for kUnreadable the system's words, or what is there ("a directory", "a pipe"...)
  uint64_t Length = 0;     // the file's length in bytes
  uint32_t NextFree = 0;   // the header's next free block
  uint32_t BlockSize = 0;  // bytes in a block: the header's, or 512 in a .dbt whose header gives none
  BlockSizeFrom SizeFrom = BlockSizeFrom::kHeader;

  // The blocks that may hold memo text: those after the 512-byte header,
  // before the next free block, that start inside the file. Empty unless
  // kFound, and when BlockSize is 0.
  BlockRange Blocks() const;
};

// Looks beside the table at table for its memo file: the same name with
// the format's extension in place of the table's, the extension in any
// letter case (the one in the table's extension's letter case first), and
// reads its header. Never throws: a file that cannot be read is kUnreadable,
// and so is a name that is a directory, a pipe, a socket or a device, which
// is never read.
// kMissing for MemoFormat::kNone.
MemoFile FindMemo(const std::filesystem::path& table, MemoFormat format);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_MEMO_H_
