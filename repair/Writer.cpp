#include "repair/Writer.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace repair {
namespace {

using platform::EntryKind;
using platform::FileStamp;

// The most bytes of the original held in memory at once.
constexpr size_t kChunk = size_t{1} << 20;

// Unique names tried for a new file before giving up.
constexpr int kNameAttempts = 16;

// The original, read through one handle from the start of the write to its
// end, with what it was when opened.
class Original {
 public:
  // Keeps the first header_bytes bytes to compare. An original to_replace
  // (in place) must give every file written from it all its extended
  // attributes.
  Original(platform::FileSystem& fs, const std::wstring& name, bool to_replace, size_t header_bytes)
      : file_(fs.OpenSource(name, to_replace)),
        to_replace_(to_replace),
        stamp_(file_->Stamp()),
        access_(file_->Access()),
        header_bytes_(header_bytes),
        // A pipe cannot be read at an offset.
        header_(IsFile() ? Header() : std::string()),
        changed_(stamp_.Changed) {}

  bool IsFile() const { return stamp_.Kind == EntryKind::kFile; }

  // True when it is the file the mends were made from.
  bool AsMended(const MendedTable& mended) const {
    return stamp_.Size == mended.OriginalLength && header_ == mended.OriginalHeader;
  }

  // True when its stamp and header bytes are still those it had when
  // opened, and its time of change the one since Changes(); with_time
  // false, whatever its time of change (a name of it made or removed
  // changes that).
  bool Unchanged(bool with_time = true) {
    const FileStamp now = file_->Stamp();
    return now == stamp_ && (!with_time || now.Changed == changed_) && Header() == header_;
  }

  // Its own making of a name of it changed its time of change: takes the
  // new one.
  void Changes() { changed_ = file_->Stamp().Changed; }

  platform::SourceFile& file() { return *file_; }
  const FileStamp& stamp() const { return stamp_; }
  const platform::FileAccess& access() const { return access_; }
  bool to_replace() const { return to_replace_; }

  // What of its access a file written from it could not take, each once.
  void NotKept(const std::vector<std::string>& lost) {
    for (const std::string& what : lost) {
      if (std::find(not_kept_.begin(), not_kept_.end(), what) == not_kept_.end()) not_kept_.push_back(what);
    }
  }
  const std::vector<std::string>& not_kept() const { return not_kept_; }

  void Close() { file_.reset(); }

 private:
  std::string Header() {
    std::string header(header_bytes_, '\0');
    header.resize(file_->ReadAt(0, header.data(), header.size()));
    return header;
  }

  std::unique_ptr<platform::SourceFile> file_;
  bool to_replace_;
  std::vector<std::string> not_kept_;
  FileStamp stamp_;
  platform::FileAccess access_;
  size_t header_bytes_;
  std::string header_;
  int64_t changed_;
};

// The names of the files this write made, each removed when the write
// ends without keeping them.
class CreatedFiles {
 public:
  explicit CreatedFiles(platform::FileSystem& fs) : fs_(fs) {}
  ~CreatedFiles() {
    for (auto name = names_.rbegin(); name != names_.rend(); ++name) {
      try {
        fs_.Remove(*name);
      } catch (const std::exception&) {
        // The failure that ended the write is the one to report.
      }
    }
  }
  CreatedFiles(const CreatedFiles&) = delete;
  CreatedFiles& operator=(const CreatedFiles&) = delete;

  void Add(const std::wstring& name) { names_.push_back(name); }
  void Forget(const std::wstring& name) { std::erase(names_, name); }
  void KeepAll() { names_.clear(); }

 private:
  platform::FileSystem& fs_;
  std::vector<std::wstring> names_;
};

// Writes pieces from the start of out. False when the original ended
// before a range of it did.
bool WritePieces(platform::NewFile& out, const std::vector<Piece>& pieces, platform::SourceFile& in,
                 const std::function<void(char*, size_t)>& rewrite = {}) {
  std::vector<char> buffer;
  uint64_t at = 0;
  for (const Piece& piece : pieces) {
    if (!piece.FromOriginal) {
      out.WriteAt(at, piece.Bytes.data(), piece.Bytes.size());
      at += piece.Bytes.size();
      continue;
    }
    const bool rewritten = piece.Rewritten && rewrite && piece.RecordLength > 0;
    const uint64_t least = rewritten ? piece.RecordLength : 0;
    buffer.resize(static_cast<size_t>(
        std::min<uint64_t>(std::max<uint64_t>(kChunk, least), std::max<uint64_t>(buffer.size(), piece.Length()))));
    for (uint64_t done = 0; done < piece.Copied.Length;) {
      auto count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), piece.Copied.Length - done));
      // A rewritten piece is read whole records at a time.
      if (rewritten) count -= static_cast<size_t>(count % piece.RecordLength);
      if (in.ReadAt(piece.Copied.Offset + done, buffer.data(), count) != count) return false;
      piece.MendFlags(done, buffer.data(), count);
      if (rewritten) rewrite(buffer.data(), count);
      out.WriteAt(at, buffer.data(), count);
      at += count;
      done += count;
    }
  }
  return true;
}

enum class Written {
  kDone,
  kNameTaken,
  kOriginalShort,
  kAttributesLost,  // in place: an extended attribute of the original could not be set
};

// The refusal for what writing a new file gave; taken for a name taken.
WriteRefusal RefusalOf(Written written, WriteRefusal taken) {
  switch (written) {
    case Written::kDone:
      break;
    case Written::kNameTaken:
      return taken;
    case Written::kOriginalShort:
      return WriteRefusal::kTableChanged;
    case Written::kAttributesLost:
      return WriteRefusal::kAttributesNotKept;
  }
  return WriteRefusal::kNone;
}

// Writes pieces to a new file name, with rewrite for the pieces it is
// for, gives it the original's access and flushes it.
Written WriteNewFile(platform::FileSystem& fs, const std::wstring& name, const std::vector<Piece>& pieces,
                     Original& original, CreatedFiles& created,
                     const std::function<void(char*, size_t)>& rewrite = {}) {
  const std::unique_ptr<platform::NewFile> file = fs.CreateNew(name);
  if (file == nullptr) return Written::kNameTaken;
  created.Add(name);
  // Before anything is written: in place, a table whose attributes cannot
  // all be kept is refused.
  const std::vector<std::string> lost = file->SetAttributes(original.access());
  original.NotKept(lost);
  if (!lost.empty() && original.to_replace()) return Written::kAttributesLost;
  if (!WritePieces(*file, pieces, original.file(), rewrite)) return Written::kOriginalShort;
  original.NotKept(file->SetAccess(original.access()));
  file->Sync();
  file->Close();
  return Written::kDone;
}

// The most characters of a file's own name that the name of a new file
// beside it starts with: the new name stays short whatever the file's.
constexpr size_t kNamePrefix = 32;

// What the name of a new file beside another ends with, before its eight
// random hex digits: a person who finds one left by a repair that was
// killed knows what it is.
constexpr wchar_t kTemporaryMark[] = L".zentrova-repair-";

// A name for a new file beside the file named beside, in the same folder:
// the first characters of that file's own name, kTemporaryMark, and
// eight hex digits drawn at random.
std::wstring NameBeside(const std::wstring& beside, uint32_t bits) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  const size_t separator = beside.find_last_of(L"/\\");
  const size_t start = separator == std::wstring::npos ? 0 : separator + 1;
  size_t length = std::min(kNamePrefix, beside.size() - start);
  // Never half of a pair of UTF-16 surrogates.
  const auto high_surrogate = [](wchar_t c) { return c >= 0xD800 && c < 0xDC00; };
  if (length > 0 && length < beside.size() - start && high_surrogate(beside[start + length - 1])) --length;
  std::wstring name = beside.substr(0, start + length) + kTemporaryMark;
  for (int i = 0; i < 8; ++i, bits >>= 4) name += kHex[bits & 0xF];
  return name;
}

// Writes pieces under a new name beside the file named beside, which it
// leaves in name.
Written WriteBeside(platform::FileSystem& fs, const std::wstring& beside, const std::vector<Piece>& pieces,
                    Original& original, CreatedFiles& created, std::wstring& name,
                    const std::function<void(char*, size_t)>& rewrite = {}) {
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = NameBeside(beside, random());
    const Written written = WriteNewFile(fs, name, pieces, original, created, rewrite);
    if (written != Written::kNameTaken) return written;
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists), "cannot find a free name for a new file");
}

std::vector<Piece> CutPieces(const MendedTable& mended) {
  std::vector<Piece> pieces;
  for (const Range& cut : mended.Cuts) pieces.push_back(Piece::Copy(cut.Offset, cut.Length));
  return pieces;
}

WriteResult Refuse(WriteResult result, WriteRefusal refusal) {
  result.Refused = refusal;
  return result;
}

// What is in the way of writing a new file at a name: a refusal, or none
// when nothing has the name or, with force, a normal file that is not the
// original.
WriteRefusal InTheWay(const FileStamp& there, const FileStamp& original, bool force, WriteRefusal taken) {
  switch (there.Kind) {
    case EntryKind::kMissing:
      return WriteRefusal::kNone;
    case EntryKind::kFile:
      if (there.SameFile(original)) return WriteRefusal::kOutputIsTable;
      return force ? WriteRefusal::kNone : taken;
    case EntryKind::kLink:
      return taken == WriteRefusal::kOutputExists ? WriteRefusal::kOutputIsLink : taken;
    case EntryKind::kDirectory:
    case EntryKind::kOther:
      break;
  }
  return taken == WriteRefusal::kOutputExists ? WriteRefusal::kOutputNotAFile : taken;
}

// True when the normal file at name holds exactly the bytes of ranges of
// the file table, as a write of them killed before its end leaves it.
bool HoldsRangesOf(platform::FileSystem& fs, const std::wstring& name, const std::wstring& table,
                   const std::vector<Range>& ranges) {
  uint64_t length = 0;
  for (const Range& range : ranges) length += range.Length;
  const FileStamp there = fs.StampOf(name);
  if (there.Kind != EntryKind::kFile || there.Size != length || length == 0) return false;
  const std::unique_ptr<platform::SourceFile> file = fs.OpenSource(name, false);
  const std::unique_ptr<platform::SourceFile> source = fs.OpenSource(table, false);
  std::vector<char> theirs(static_cast<size_t>(std::min<uint64_t>(kChunk, length)));
  std::vector<char> ours(theirs.size());
  uint64_t at = 0;
  for (const Range& range : ranges) {
    for (uint64_t done = 0; done < range.Length;) {
      const auto count = static_cast<size_t>(std::min<uint64_t>(ours.size(), range.Length - done));
      if (source->ReadAt(range.Offset + done, ours.data(), count) != count ||
          file->ReadAt(at, theirs.data(), count) != count ||
          !std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(count), theirs.begin())) {
        return false;
      }
      at += count;
      done += count;
    }
  }
  return true;
}

// What is in the way of the side file of table's mended table: none when
// nothing has its name. An old side file is never replaced, nor left
// beside a result that cuts nothing, where it would read as that
// result's; one that holds the very bytes the mends cut off is said to be
// a killed run's.
WriteRefusal CutInTheWay(platform::FileSystem& fs, const std::wstring& name, const std::wstring& table,
                         const MendedTable& mended, WriteResult& result) {
  // Nothing can have a name longer than the file system takes.
  if (!fs.NameFits(name) || fs.StampOf(name).Kind == EntryKind::kMissing) return WriteRefusal::kNone;
  result.InTheWay = name;
  return HoldsRangesOf(fs, name, table, mended.Cuts) ? WriteRefusal::kLeftByAKilledRun : WriteRefusal::kCutTaken;
}

// False where a name the writer would make is longer than its folder's
// file system takes; leaves the name in result.InTheWay.
bool NamesFit(platform::FileSystem& fs, std::initializer_list<const std::wstring*> names, WriteResult& result) {
  for (const std::wstring* name : names) {
    if (name->empty() || fs.NameFits(*name)) continue;
    result.InTheWay = *name;
    return false;
  }
  return true;
}

// Names in result where the newest bytes of a table that changed as it
// was replaced are: the backup where it is a link of the original, else a
// copy of the original written beside the table from the open handle.
void KeepNewestBytes(platform::FileSystem& fs, const std::wstring& table, Original& original, WriteResult& result) {
  if (!result.BackupCopied) {
    result.NewestBytes = result.Backup;
    return;
  }
  CreatedFiles copy(fs);
  std::wstring name;
  const Written written = WriteBeside(fs, table, {Piece::Copy(0, original.file().Stamp().Size)}, original, copy, name);
  if (written != Written::kDone) return;
  copy.KeepAll();
  result.NewestBytes = name;
}

}  // namespace

bool GoodSuffix(const std::wstring& suffix) {
  return !suffix.empty() && suffix.find_first_of(std::wstring(L"/\\\0", 3)) == std::wstring::npos &&
         suffix != kCutSuffix;
}

const char* RefusalText(WriteRefusal refusal) {
  switch (refusal) {
    case WriteRefusal::kNone:
      return "written";
    case WriteRefusal::kTableChanged:
      return "the table is not as it was when it was read: another program may be writing to it";
    case WriteRefusal::kTableNotAFile:
      return "the table is not a normal file";
    case WriteRefusal::kTableIsLink:
      return "the table is a symbolic link: replacing it would break the link";
    case WriteRefusal::kTableHasLinks:
      return "the table has more than one name (hard links), and the other names would keep the damaged bytes: "
             "write the mended table with --output";
    case WriteRefusal::kStickyFolder:
      return "the table is another user's, in a folder where only a file's owner may replace it (a sticky folder, "
             "as /tmp): write the mended table with --output";
    case WriteRefusal::kTableReadOnly:
      return "the table is read-only, and no file may take its place: clear its read-only attribute, or write the "
             "mended table with --output";
    case WriteRefusal::kBadSuffix:
      return "the backup suffix must not be empty, hold a separator or be the side file's";
    case WriteRefusal::kBackupTaken:
      return "the backup's name is taken (by an earlier repair's backup, or another file): move that file away, or "
             "choose another suffix with --backup";
    case WriteRefusal::kBackupIsTable:
      return "the backup's name is a second name of the table, as a repair killed before its end leaves it: remove "
             "that name (the table keeps its bytes) and run the repair again";
    case WriteRefusal::kLeftByAKilledRun:
      return "a file with this name holds the very bytes this repair would put there (a copy of the table, or the "
             "bytes it cuts off), as a repair killed before its end leaves it: remove it (the table still has those "
             "bytes) and run the repair again";
    case WriteRefusal::kNameTooLong:
      return "the name of the backup or of the side file would be longer than the file system takes: choose a "
             "shorter suffix with --backup, or write the mended table with --output to a shorter name";
    case WriteRefusal::kOutputExists:
      return "the output exists: add --force to replace it";
    case WriteRefusal::kOutputIsLink:
      return "the output is a symbolic link, which is never written through";
    case WriteRefusal::kOutputNotAFile:
      return "the output is not a normal file";
    case WriteRefusal::kOutputIsTable:
      return "the output is the table itself";
    case WriteRefusal::kAttributesNotKept:
      return "the mended table could not keep every extended attribute of the table (the process may not set these), "
             "and in place it would lose them: write it with --output, which says what it does not keep";
    case WriteRefusal::kCutTaken:
      return "the side file's name is taken (by an earlier repair's cut bytes, or another file), and a side file is "
             "never replaced, nor left beside a result it does not belong to: move that file away";
  }
  return "?";
}

WriteResult WriteToOutput(platform::FileSystem& fs, const MendedTable& mended, const std::wstring& table,
                          const std::wstring& named_output, bool force) {
  mended.Validate();
  // An old output's own name, as in place.
  const std::wstring output = fs.OwnName(named_output);
  WriteResult result;
  result.Result = output;
  const std::wstring cut_name = output + kCutSuffix;
  if (!mended.Cuts.empty()) result.CutFile = cut_name;

  Original original(fs, table, false, mended.OriginalHeader.size());
  if (!original.IsFile()) return Refuse(result, WriteRefusal::kTableNotAFile);
  if (!original.AsMended(mended)) return Refuse(result, WriteRefusal::kTableChanged);
  const FileStamp there = fs.StampOf(output);
  WriteRefusal refusal = InTheWay(there, original.stamp(), force, WriteRefusal::kOutputExists);
  if (refusal != WriteRefusal::kNone) return Refuse(result, refusal);
  if (!NamesFit(fs, {&result.CutFile}, result)) return Refuse(result, WriteRefusal::kNameTooLong);
  refusal = CutInTheWay(fs, cut_name, table, mended, result);
  if (refusal != WriteRefusal::kNone) return Refuse(result, refusal);

  CreatedFiles created(fs);
  // An old output is replaced by a rename, never written into.
  const bool replace = there.Kind == EntryKind::kFile;
  std::wstring written_name = output;
  Written written = replace ? WriteBeside(fs, output, mended.Pieces, original, created, written_name, mended.Rewrite)
                            : WriteNewFile(fs, output, mended.Pieces, original, created, mended.Rewrite);
  refusal = RefusalOf(written, WriteRefusal::kOutputExists);
  if (refusal != WriteRefusal::kNone) return Refuse(result, refusal);
  if (!result.CutFile.empty()) {
    refusal =
        RefusalOf(WriteNewFile(fs, result.CutFile, CutPieces(mended), original, created), WriteRefusal::kCutTaken);
    if (refusal != WriteRefusal::kNone) return Refuse(result, refusal);
  }
  if (!original.Unchanged()) return Refuse(result, WriteRefusal::kTableChanged);
  if (replace) {
    fs.Replace(written_name, output);
    // The file it replaced was to go and cannot come back: on a later
    // failure this one, whole and flushed, stays in its place.
    created.Forget(written_name);
  }
  fs.SyncFolderOf(output);
  created.KeepAll();
  result.NotKept = original.not_kept();
  return result;
}

WriteResult WriteInPlace(platform::FileSystem& fs, const MendedTable& mended, const std::wstring& spelled,
                         const std::wstring& backup_suffix) {
  mended.Validate();
  // The files beside it are named after the table's own name, not the
  // spelling that named it (on Windows a short name, or one with a dot at
  // the end, would give "T~1.DBF.bak" or "t.dbf..bak").
  const std::wstring table = fs.OwnName(spelled);
  WriteResult result;
  result.Result = table;
  if (!GoodSuffix(backup_suffix)) return Refuse(result, WriteRefusal::kBadSuffix);
  result.Backup = table + backup_suffix;
  if (!mended.Cuts.empty()) result.CutFile = table + kCutSuffix;
  if (!NamesFit(fs, {&result.Backup, &result.CutFile}, result)) return Refuse(result, WriteRefusal::kNameTooLong);

  const FileStamp named = fs.StampOf(table);
  if (named.Kind == EntryKind::kLink) return Refuse(result, WriteRefusal::kTableIsLink);
  if (named.Kind != EntryKind::kFile && named.Kind != EntryKind::kMissing) {
    return Refuse(result, WriteRefusal::kTableNotAFile);
  }
  const FileStamp backup_there = fs.StampOf(result.Backup);
  if (backup_there.Kind != EntryKind::kMissing) {
    result.InTheWay = result.Backup;
    // A repair killed between the backup link (or copy) and the rename
    // leaves one.
    if (backup_there.SameFile(named)) return Refuse(result, WriteRefusal::kBackupIsTable);
    const bool copy = HoldsRangesOf(fs, result.Backup, table, {Range{0, mended.OriginalLength}});
    return Refuse(result, copy ? WriteRefusal::kLeftByAKilledRun : WriteRefusal::kBackupTaken);
  }
  if (named.Links > 1) return Refuse(result, WriteRefusal::kTableHasLinks);
  switch (fs.ObstacleToReplacing(table)) {
    case platform::ReplaceObstacle::kNone:
      break;
    case platform::ReplaceObstacle::kStickyFolder:
      return Refuse(result, WriteRefusal::kStickyFolder);
    case platform::ReplaceObstacle::kReadOnly:
      return Refuse(result, WriteRefusal::kTableReadOnly);
  }
  const WriteRefusal cut_refusal = CutInTheWay(fs, table + kCutSuffix, table, mended, result);
  if (cut_refusal != WriteRefusal::kNone) return Refuse(result, cut_refusal);
  Original original(fs, table, true, mended.OriginalHeader.size());
  if (!original.IsFile()) return Refuse(result, WriteRefusal::kTableNotAFile);
  // The name must still be the file opened: it was no link a moment ago.
  if (!original.AsMended(mended) || !(named == original.stamp())) return Refuse(result, WriteRefusal::kTableChanged);

  CreatedFiles created(fs);
  // The backup link first: making it changes the original's time of
  // change, which from then on tells any change, even one whose time of
  // last write was put back.
  if (!original.Unchanged()) return Refuse(result, WriteRefusal::kTableChanged);
  const platform::LinkResult link = fs.HardLink(table, result.Backup);
  if (link == platform::LinkResult::kNameTaken) return Refuse(result, WriteRefusal::kBackupTaken);
  if (link == platform::LinkResult::kMade) {
    created.Add(result.Backup);
    original.Changes();
  }
  std::wstring temporary;
  // What the files written could not keep, named with a refusal too.
  const auto refuse = [&](WriteRefusal refusal) {
    result.NotKept = original.not_kept();
    return Refuse(result, refusal);
  };
  WriteRefusal refusal = RefusalOf(WriteBeside(fs, table, mended.Pieces, original, created, temporary, mended.Rewrite),
                                   WriteRefusal::kNone);
  if (refusal != WriteRefusal::kNone) return refuse(refusal);
  if (!result.CutFile.empty()) {
    refusal =
        RefusalOf(WriteNewFile(fs, result.CutFile, CutPieces(mended), original, created), WriteRefusal::kCutTaken);
    if (refusal != WriteRefusal::kNone) return refuse(refusal);
  }

  if (link == platform::LinkResult::kNotSupported) {
    refusal = RefusalOf(WriteNewFile(fs, result.Backup, {Piece::Copy(0, mended.OriginalLength)}, original, created),
                        WriteRefusal::kBackupTaken);
    if (refusal != WriteRefusal::kNone) return refuse(refusal);
    result.BackupCopied = true;
  }
  // The table's name must still be the file read, unchanged; a linked
  // backup must be that file too.
  if (!original.Unchanged() || !(fs.StampOf(table) == original.stamp()) ||
      (!result.BackupCopied && !(fs.StampOf(result.Backup) == original.stamp()))) {
    return Refuse(result, WriteRefusal::kTableChanged);
  }
  // On Linux the original stays open through the rename, so that a change
  // made to it at the last moment is still seen after it.
  const bool stays_open = fs.RenamesOverOpenFiles();
  if (!stays_open) original.Close();

  fs.Replace(temporary, table);
  created.Forget(temporary);
  try {
    fs.SyncFolderOf(table);
  } catch (const std::system_error& error) {
    // The rename may not last; the original is put back under its name so
    // that the failure leaves it as it was.
    try {
      fs.Replace(result.Backup, table);
      created.Forget(result.Backup);
    } catch (const std::exception&) {
      created.KeepAll();
      throw std::system_error(error.code(), std::string(error.what()) + "; the original is kept as its backup");
    }
    throw;
  }
  created.KeepAll();
  result.NotKept = original.not_kept();
  // A program that wrote to the table between the last check and the
  // rename wrote to the original, which now only the backup, or on Linux
  // the open handle, reaches.
  // A check that cannot be made takes nothing back: the mended table is
  // in place.
  try {
    if (stays_open ? !original.Unchanged(false)
                   : !result.BackupCopied && !(fs.StampOf(result.Backup) == original.stamp())) {
      KeepNewestBytes(fs, table, original, result);
    }
  } catch (const std::exception&) {
    result.NewestBytes.clear();
  }
  return result;
}

}  // namespace repair
