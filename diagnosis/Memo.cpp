#include "diagnosis/Memo.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <exception>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/Env.h"
#include "platform/Process.h"
#include "table/Format.h"

namespace inspect {
namespace {

constexpr uint64_t kMemoHeaderSize = 512;    // bytes of a memo file's header, in both formats
constexpr uint32_t kDbaseBlockSize = 512;    // dBASE III's block size, which its header does not give
constexpr int kMemoHeaderBytesRead = 22;     // the next free block and the block size lie in these
constexpr int kFoxProBlockSizeOffset = 6;    // of a .fpt's big-endian block size
constexpr int kDbaseIvBlockSizeOffset = 20;  // of a dBASE IV .dbt's little-endian block size

uint32_t Big32(const uint8_t* in) {
  return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

uint32_t Big16(const uint8_t* in) { return (static_cast<uint32_t>(in[0]) << 8) | static_cast<uint32_t>(in[1]); }

// The memo extension in all eight letter cases, the one that follows the
// table's extension letter by letter first.
std::array<std::wstring, 8> Extensions(const std::filesystem::path& table, MemoFormat format) {
  const std::wstring lower = format == MemoFormat::kFoxPro ? L".fpt" : L".dbt";
  const std::wstring own = platform::FileName(table.extension());
  int first = 0;
  if (own.size() == lower.size()) {
    for (size_t i = 1; i < own.size(); ++i) {
      if (std::iswupper(static_cast<wint_t>(own[i]))) first |= 1 << (i - 1);
    }
  }
  std::array<std::wstring, 8> names;
  for (int n = 0; n < 8; ++n) {
    const int mask = n == 0 ? first : n <= first ? n - 1 : n;
    std::wstring name = lower;
    for (size_t i = 1; i < name.size(); ++i) {
      if ((mask & (1 << (i - 1))) != 0) name[i] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(name[i])));
    }
    names[static_cast<size_t>(n)] = name;
  }
  return names;
}

void ReadHeader(platform::File& file, MemoFormat format, MemoFile& memo) {
  memo.Length = file.Length();
  std::array<uint8_t, kMemoHeaderBytesRead> header{};
  file.ReadAt(0, reinterpret_cast<char*>(header.data()), header.size());
  if (format == MemoFormat::kFoxPro) {
    memo.NextFree = Big32(header.data());
    memo.BlockSize = Big16(header.data() + kFoxProBlockSizeOffset);
    return;
  }
  memo.NextFree = static_cast<uint32_t>(dbf::DecodeFixed32(header.data()));
  const auto declared = static_cast<uint16_t>(dbf::DecodeFixed16(header.data() + kDbaseIvBlockSizeOffset));
  if (format == MemoFormat::kDbaseIv && declared != 0) {
    memo.BlockSize = declared;
  } else {
    memo.BlockSize = kDbaseBlockSize;
    memo.SizeFrom = format == MemoFormat::kDbaseIv ? BlockSizeFrom::kDefault : BlockSizeFrom::kFormat;
  }
}

// What is at path when it is no normal file: "a directory", "a pipe",
// "a socket", "a device", or "not a normal file" (on Windows a hidden or
// system file); "" when nothing is.
std::string_view KindAt(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return "";
  if (std::filesystem::is_directory(status)) return "a directory";
  if (std::filesystem::is_fifo(status)) return "a pipe";
  if (std::filesystem::is_socket(status)) return "a socket";
  if (std::filesystem::is_block_file(status) || std::filesystem::is_character_file(status)) return "a device";
  return "not a normal file";
}

}  // namespace

MemoFormat MemoFormatOf(uint8_t version) {
  switch (version) {
    case 0x83:
      return MemoFormat::kDbase;
    case 0x8B:
      return MemoFormat::kDbaseIv;
    case 0xF5:
      return MemoFormat::kFoxPro;
    default:
      return MemoFormat::kNone;
  }
}

BlockRange MemoFile::Blocks() const {
  if (State != MemoState::kFound || BlockSize == 0) return {};
  const uint64_t first = (kMemoHeaderSize + BlockSize - 1) / BlockSize;
  const uint64_t in_file = (Length + BlockSize - 1) / BlockSize;
  return {first, std::max(first, std::min<uint64_t>(NextFree, in_file))};
}

MemoFile FindMemo(const std::filesystem::path& table, MemoFormat format) {
  MemoFile memo;
  if (format == MemoFormat::kNone) return memo;
  platform::Env& env = platform::CurrentEnv();
  for (const std::wstring& extension : Extensions(table, format)) {
    std::filesystem::path candidate = table;
    candidate.replace_extension(extension);
    const std::wstring name = platform::FileName(candidate);
    if (!env.IsNormalFile(name)) {
      const std::string_view kind = KindAt(candidate);
      if (kind.empty()) continue;
      memo.Path = name;
      memo.State = MemoState::kUnreadable;
      memo.Detail = kind;
      return memo;
    }
    memo.Path = name;
    memo.State = MemoState::kUnreadable;
    try {
      // Opened without waiting, and judged before any read: what was
      // swapped in for the file since the look-up is never read.
      const std::unique_ptr<platform::File> file = env.Open(name, platform::OpenMode::kReadOnly);
      const platform::FileKind kind = file->Facts().Kind;
      if (kind != platform::FileKind::kFile) {
        memo.Detail = kind == platform::FileKind::kDirectory ? "a directory" : "not a normal file";
        return memo;
      }
      ReadHeader(*file, format, memo);
      memo.State = MemoState::kFound;
    } catch (const std::system_error& e) {
      memo.Detail = platform::SystemMessage(e.code());
    } catch (const std::exception& e) {
      memo.Detail = e.what();
    }
    return memo;
  }
  return memo;
}

}  // namespace inspect
