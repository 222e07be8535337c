// The file-system operations a program needs to replace a file it read
// without ever leaving neither the old nor the new one complete on disk:
// reading a file through one handle that can tell whether it changed,
// files created only where no name exists yet, flushes, a hard link for a
// backup, a rename over an existing name and the flush of a folder. One
// implementation per platform lives in platform/posix and platform/win32,
// in the target zentrova_process; callers take a FileSystem& so that a
// test can hand them one that fails at a chosen step.
//
// Paths are taken literally, as Env takes them. Failures of the operating
// system are thrown as std::system_error.

#ifndef ZENTROVA_PLATFORM_FILESYSTEM_H_
#define ZENTROVA_PLATFORM_FILESYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class EntryKind {
  kMissing,    // nothing has that name
  kFile,       // a normal file
  kDirectory,  // a directory
  kLink,       // a symbolic link (on Windows any reparse point), not followed
  kOther,      // a device, pipe or socket
};

// What tells one file, and one version of it, from another. Two stamps are
// equal when they name the same file with the same length and the same
// time of its last change, whatever names it has.
struct FileStamp {
  EntryKind Kind = EntryKind::kMissing;
  uint64_t Volume = 0;   // the device (Linux) or volume serial number (Windows)
  uint64_t Index = 0;    // the inode (Linux) or file index (Windows) on it
  uint64_t Size = 0;     // bytes
  int64_t Modified = 0;  // the last change of the data, in the system's own units
  uint32_t Links = 0;    // the number of names the file has (hard links)
  // The last change of the data or of the file's own record (a name made
  // or removed, a time set), which no program can set back: Linux's ctime,
  // Windows's ChangeTime.
  int64_t Changed = 0;
  bool SameFile(const FileStamp& other) const { return Volume == other.Volume && Index == other.Index; }
  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.Kind == b.Kind && a.SameFile(b) && a.Size == b.Size && a.Modified == b.Modified;
  }
};

// What keeps this process from renaming another file over a file's name,
// or from removing a second name of it, whatever it may write in the
// folder.
enum class ReplaceObstacle {
  kNone,
  kStickyFolder,  // Linux: the folder is sticky (as /tmp is), and neither the file nor the folder is the process's
  kReadOnly,      // Windows: the file has the read-only attribute
};

// A file's owner, permissions and extended attributes, to give a new file
// that replaces it. On Windows it holds nothing: the new file keeps the
// security it inherits from the folder, as any file created there does.
struct FileAccess {
  uint32_t Mode = 0;  // the permission bits
  uint32_t Owner = 0;
  uint32_t Group = 0;
  // Linux: every extended attribute the process may read, by name and
  // value; an access control list is one (system.posix_acl_access).
  std::vector<std::pair<std::string, std::string>> Attributes;
};

// The extended attribute that holds a file's access control list on Linux.
inline constexpr char kAccessControlList[] = "system.posix_acl_access";

// A file open for reading only, shared with writers: a replacement's
// original. Closed by the destructor.
class SourceFile {
 public:
  virtual ~SourceFile() = default;

  // Reads up to count bytes at offset into data. Returns the number of
  // bytes read, which is less than count only at the end of the file.
  virtual size_t ReadAt(uint64_t offset, char* data, size_t count) = 0;

  // The open file's stamp, whatever name it has now.
  virtual FileStamp Stamp() = 0;

  virtual FileAccess Access() = 0;
};

// A file this process created. The destructor closes it quietly; the name
// stays until it is removed.
class NewFile {
 public:
  virtual ~NewFile() = default;

  // Writes all count bytes at offset.
  virtual void WriteAt(uint64_t offset, const char* data, size_t count) = 0;

  // Gives the file the extended attributes of access, before anything is
  // written to it. Returns the names of those the process may not set
  // (security.* for a user who is not root) or the file system does not
  // take, having set all the others.
  virtual std::vector<std::string> SetAttributes(const FileAccess& access) = 0;

  // Gives the file the owner, group and permission bits of access, once
  // it is written. An owner or group the process may not give is left as
  // it is (on Linux chown fails with EPERM for a user who is not root),
  // and named in what it returns ("the owner (user 1000)", "the group
  // (group 50)"); the permission bits are set either way. Where the access
  // control list of access was not kept, the group's bits are narrowed to
  // what the list gave the file's own group, so that no right is widened.
  virtual std::vector<std::string> SetAccess(const FileAccess& access) = 0;

  // Returns once the file's data has reached the disk.
  virtual void Sync() = 0;

  // Closes the file; throws when the system reports an error at closing.
  // The file is closed either way, and no other call may follow.
  virtual void Close() = 0;
};

enum class LinkResult {
  kMade,
  kNameTaken,     // something already has the new name; nothing was done
  kNotSupported,  // the file system makes no hard links of this file
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The stamp of what path names, a final symbolic link not followed;
  // Kind is kMissing, and the rest zero, when nothing has that name or a
  // folder on the way is missing.
  virtual FileStamp StampOf(const std::wstring& path) = 0;

  // Opens an existing file for reading only, following links. With
  // to_replace, for a file that is to be renamed over: on Windows it is
  // opened for deleting too, which fails at once when another program holds
  // it open without sharing it for deleting (it could not be renamed over,
  // nor a second name of it removed, until that program closes it), and
  // keeps such programs from opening it while it is open here. On Linux
  // nothing differs.
  virtual std::unique_ptr<SourceFile> OpenSource(const std::wstring& path, bool to_replace) = 0;

  // Creates a new, empty file at path without following any link; on
  // Linux it is readable and writable by its owner only until SetAccess.
  // Returns null when anything, a dangling link included, already has that
  // name.
  virtual std::unique_ptr<NewFile> CreateNew(const std::wstring& path) = 0;

  // Gives the file existing a second name, link, in the same folder.
  virtual LinkResult HardLink(const std::wstring& existing, const std::wstring& link) = 0;

  // Renames from to to in one step, replacing what has the name to: either
  // to still names what it did, or it names the file from named. On
  // Windows the rename has reached the disk when it returns.
  virtual void Replace(const std::wstring& from, const std::wstring& to) = 0;

  // Returns once the names in the folder that holds path have reached the
  // disk. On Windows there is nothing to do: Replace writes through.
  virtual void SyncFolderOf(const std::wstring& path) = 0;

  // Removes the name path (a file's, not a folder's).
  virtual void Remove(const std::wstring& path) = 0;

  // path with its last part the name its folder lists the file by: on
  // Windows its long name, whatever spelling named it (a short 8.3 name,
  // dots or spaces at the end, another letter case); path itself on Linux,
  // and where nothing has the name.
  virtual std::wstring OwnName(const std::wstring& path) = 0;

  // True where a file may be renamed over one this process holds open
  // (Linux); on Windows the open file must be closed first.
  virtual bool RenamesOverOpenFiles() const = 0;

  // False when the last part of path is longer than the file system of its
  // folder takes for a name (on Linux in bytes, on Windows in UTF-16 code
  // units); true also where the folder cannot be asked, so that making the
  // file reports why.
  virtual bool NameFits(const std::wstring& path) = 0;

  // What keeps this process from renaming another file over the file at
  // path (a final link not followed); kNone also when nothing has the name.
  // A process with the right to act for any owner (root) meets no sticky
  // folder.
  virtual ReplaceObstacle ObstacleToReplacing(const std::wstring& path) = 0;
};

// The platform's own.
FileSystem& NativeFileSystem();

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_FILESYSTEM_H_
