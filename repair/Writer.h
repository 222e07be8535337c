// Writes a mended table without ever leaving neither the original nor the
// mended table complete on disk, and puts the bytes the mends cut off in a
// side file beside the result (its name with kCutSuffix added).
//
// Both ways of writing read the original through one handle opened for
// reading only, and refuse it when it is not the file the mends were made
// from (its length or header bytes differ) or when it changes while they
// read it (its length, header bytes or time of last change differ at the
// end from what they were at the start). Each writes nothing outside the
// folder of its result, and a failure at any step leaves the original as it
// was and removes every file it created.

#ifndef ZENTROVA_REPAIR_WRITER_H_
#define ZENTROVA_REPAIR_WRITER_H_

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "repair/MendedTable.h"

namespace repair {

inline constexpr wchar_t kCutSuffix[] = L".cut";
inline constexpr wchar_t kDefaultBackupSuffix[] = L".bak";

// Why nothing was written; every refusal leaves every file as it was.
enum class WriteRefusal {
  kNone,               // written
  kTableChanged,       // the original is not the file the mends were made from, or changed while it was read
  kTableNotAFile,      // the original is a directory, device, pipe or socket
  kTableIsLink,        // in place: replacing a symbolic link would break it
  kTableHasLinks,      // in place: the table has other names (hard links), which would keep the damaged bytes
  kStickyFolder,       // in place: the folder lets only the table's owner or its own replace the table
  kTableReadOnly,      // in place: the table has the read-only attribute (Windows), which lets nothing replace it
  kBadSuffix,          // in place: the backup suffix is empty, holds a separator or a zero character, or is kCutSuffix
  kBackupTaken,        // in place: something already has the backup's name
  kBackupIsTable,      // in place: the backup's name is a second name of the table, as a killed repair leaves it
  kNameTooLong,        // the backup's or the side file's name is longer than the file system takes
  kLeftByAKilledRun,   // the backup's or side file's name holds what this write would put there: a killed run's
  kOutputExists,       // a file has the output's name, and replacing it was not asked for
  kOutputIsLink,       // the output's name is a symbolic link, which is never written through
  kOutputNotAFile,     // the output's name is a directory, device, pipe or socket
  kOutputIsTable,      // the output's name is the original itself, under that name or another
  kCutTaken,           // something already has the side file's name, whether or not the mends cut anything off
  kAttributesNotKept,  // in place: an extended attribute of the table cannot be set on the mended table
};

// True when suffix can name a backup beside its table: not empty, without
// a separator or a zero character, and not kCutSuffix.
bool GoodSuffix(const std::wstring& suffix);

// The refusal in a few words for people, e.g. "the backup's name is taken".
const char* RefusalText(WriteRefusal refusal);

struct WriteResult {
  WriteRefusal Refused = WriteRefusal::kNone;
  std::wstring Result;        // the mended table's name
  std::wstring Backup;        // in place: the name the original keeps; else ""
  std::wstring CutFile;       // the side file's name; "" when the mends cut nothing off
  bool BackupCopied = false;  // the backup is a copy: the file system makes no hard link of the original
  std::wstring InTheWay;      // refused for a name: that name (the backup's, the side file's); else ""
  // What of the original's owner, group and extended attributes the
  // written files could not take ("the owner (user 1000)", "user.note");
  // with kAttributesNotKept, the attributes that stopped it.
  std::vector<std::string> NotKept;
  // In place: another program wrote to the table between the last check
  // and the rename, so that the mended table has not its newest bytes;
  // the name that has them (the backup, or a copy beside it). Else "".
  std::wstring NewestBytes;
};

// Writes the mended table of the original table as a new file output, and
// the cut-off bytes to output + kCutSuffix. With force, a normal file that
// has the output's name is replaced by a rename (never written into); a
// symbolic link or anything but a normal file is refused all the same.
// Anything that has the side file's name is refused, also when the mends
// cut nothing off: a side file is never replaced. The original
// is only read. Throws std::system_error when the system fails (a missing
// folder, a full disk, a folder without write permission), having removed
// what it wrote; std::invalid_argument from mended.Validate().
WriteResult WriteToOutput(platform::FileSystem& fs, const MendedTable& mended, const std::wstring& table,
                          const std::wstring& output, bool force);

// Replaces table by its mended table: keeps the original under table +
// backup_suffix (a hard link, made first; where the file system makes
// none, a flushed copy made last), writes the mended table to a new file
// of a unique name beside it (at most 32 characters of the table's name,
// then ".zentrova-repair-" and eight hex digits) and flushes it, writes
// the side file table + kCutSuffix, renames the new file over
// table and flushes the folder. The new file takes the original's owner,
// group and permissions where the system allows. When the flush of the
// folder fails after the rename, the backup is renamed back over table.
// A change another program made to the table between the last check and
// the rename is seen after it where the old file can still be reached (on
// Linux always, on Windows through a linked backup), and named in
// NewestBytes. Throws as WriteToOutput does, having left table as it was; on Windows
// also, before writing anything, for a table another program holds open
// without sharing it for deleting, which could not be renamed over.
WriteResult WriteInPlace(platform::FileSystem& fs, const MendedTable& mended, const std::wstring& table,
                         const std::wstring& backup_suffix = kDefaultBackupSuffix);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_WRITER_H_
