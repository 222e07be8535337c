// The file-system operations on Linux: one descriptor per open file,
// fstat() and lstat() for the stamps, link(), rename() and fsync() of the
// folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/posix/PosixFiles.h"

namespace platform {
namespace {

std::system_error PosixError(int code, const std::string& what, const std::string& path) {
  return std::system_error(code, std::generic_category(), what + " " + path);
}

// The path as the system takes it; one that names no file fails as a
// missing one would.
std::string Native(const std::wstring& path, const char* what) {
  std::string native;
  if (!posix::NativePath(path, native)) throw PosixError(ENOENT, what, native);
  return native;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

FileStamp StampFrom(const struct stat& st) {
  return FileStamp{KindOf(st.st_mode),
                   static_cast<uint64_t>(st.st_dev),
                   static_cast<uint64_t>(st.st_ino),
                   static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<uint32_t>(st.st_nlink),
                   static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

off_t Offset(uint64_t offset, const std::string& path) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) throw PosixError(EINVAL, "offset out of range in", path);
  return static_cast<off_t>(offset);
}

// Owns one descriptor and the name it was opened by, for messages.
class Descriptor {
 public:
  Descriptor(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  struct stat Stat() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw PosixError(errno, "cannot query", path_);
    return st;
  }

  // Linux releases the descriptor before it reports an error at closing,
  // also for EINTR, so it is never closed twice.
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) throw PosixError(errno, "cannot close", path_);
  }

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// The value of the extended attribute name of the open file; false when
// it has none by that name (any more), or it grew while it was read.
bool AttributeValue(const Descriptor& file, const char* name, std::string& value) {
  ssize_t size = ::fgetxattr(file.fd(), name, nullptr, 0);
  if (size >= 0) {
    value.assign(static_cast<size_t>(size), '\0');
    size = ::fgetxattr(file.fd(), name, value.data(), value.size());
  }
  if (size < 0) {
    if (errno == ENODATA || errno == ERANGE) return false;
    throw PosixError(errno, std::string("cannot read the extended attribute ") + name + " of", file.path());
  }
  value.resize(static_cast<size_t>(size));
  return true;
}

// Every extended attribute of the open file that the process may read.
std::vector<std::pair<std::string, std::string>> AttributesOf(const Descriptor& file) {
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string names;
  ssize_t size;
  do {
    size = ::flistxattr(file.fd(), nullptr, 0);
    if (size >= 0) {
      names.assign(static_cast<size_t>(size), '\0');
      size = ::flistxattr(file.fd(), names.data(), names.size());
    }
    // ERANGE: a name was added between the two calls.
  } while (size < 0 && errno == ERANGE);
  if (size < 0) {
    if (errno == ENOTSUP) return attributes;
    throw PosixError(errno, "cannot list the extended attributes of", file.path());
  }
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    std::string value;
    if (AttributeValue(file, name.c_str(), value)) attributes.emplace_back(name, std::move(value));
  }
  return attributes;
}

// The rights an access control list (as Linux stores it: a 4-byte
// version, then 8 bytes an entry, a 2-byte tag and 2-byte rights first)
// gives the file's own group; 7 when it names none.
uint32_t OwnGroupRights(const std::string& list) {
  constexpr uint16_t kGroupObject = 0x04;
  for (size_t at = 4; at + 8 <= list.size(); at += 8) {
    const auto byte = [&list](size_t i) { return static_cast<uint16_t>(static_cast<uint8_t>(list[i])); };
    if ((byte(at) | byte(at + 1) << 8) == kGroupObject) return (byte(at + 2) | byte(at + 3) << 8) & 7u;
  }
  return 7;
}

class PosixSourceFile final : public SourceFile {
 public:
  PosixSourceFile(int fd, std::string path) : file_(fd, std::move(path)) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(file_.fd(), data + done, count - done, Offset(offset + done, file_.path()));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw PosixError(errno, "cannot read", file_.path());
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  FileStamp Stamp() override { return StampFrom(file_.Stat()); }

  std::vector<std::pair<std::string, std::string>> Attributes() { return AttributesOf(file_); }

  FileAccess Access() override {
    const struct stat st = file_.Stat();
    return FileAccess{static_cast<uint32_t>(st.st_mode & 07777), st.st_uid, st.st_gid, Attributes()};
  }

 private:
  Descriptor file_;
};

class PosixNewFile final : public NewFile {
 public:
  PosixNewFile(int fd, std::string path) : file_(fd, std::move(path)) {}

  void WriteAt(uint64_t offset, const char* data, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pwrite(file_.fd(), data + done, count - done, Offset(offset + done, file_.path()));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw PosixError(errno, "cannot write", file_.path());
      }
      // A write that takes nothing would otherwise be retried for ever.
      if (n == 0) throw PosixError(EIO, "cannot write", file_.path());
      done += static_cast<size_t>(n);
    }
  }

  std::vector<std::string> SetAttributes(const FileAccess& access) override {
    std::vector<std::string> lost;
    for (const auto& [name, value] : access.Attributes) {
      if (::fsetxattr(file_.fd(), name.c_str(), value.data(), value.size(), 0) == 0) continue;
      if (errno != EPERM && errno != EACCES && errno != EOPNOTSUPP) {
        throw PosixError(errno, "cannot set the extended attribute " + name + " of", file_.path());
      }
      lost.push_back(name);
      if (name == kAccessControlList) list_lost_ = true;
    }
    return lost;
  }

  std::vector<std::string> SetAccess(const FileAccess& access) override {
    std::vector<std::string> lost;
    // The owner first: a change of owner clears the set-user-ID bits. A
    // user who may not give the file away may still give it a group of
    // their own.
    if (::fchown(file_.fd(), access.Owner, access.Group) != 0) {
      if (errno != EPERM) throw PosixError(errno, "cannot set the owner of", file_.path());
      lost.push_back("the owner (user " + std::to_string(access.Owner) + ")");
      if (::fchown(file_.fd(), static_cast<uid_t>(-1), access.Group) != 0) {
        if (errno != EPERM) throw PosixError(errno, "cannot set the group of", file_.path());
        lost.push_back("the group (group " + std::to_string(access.Group) + ")");
      }
    }
    uint32_t mode = access.Mode;
    // Without its list, the group's bits would be the list's mask, which
    // may give the file's own group more than the list did.
    if (list_lost_) {
      for (const auto& [name, value] : access.Attributes) {
        if (name == kAccessControlList) mode = (mode & ~070u) | (mode & (OwnGroupRights(value) << 3));
      }
    }
    if (::fchmod(file_.fd(), static_cast<mode_t>(mode)) != 0) {
      throw PosixError(errno, "cannot set the permissions of", file_.path());
    }
    return lost;
  }

  void Sync() override {
    if (::fsync(file_.fd()) != 0) throw PosixError(errno, "cannot flush", file_.path());
  }

  void Close() override { file_.Close(); }

 private:
  Descriptor file_;
  bool list_lost_ = false;  // the access control list could not be set
};

// The folder that holds path's last name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFileSystem final : public FileSystem {
 public:
  FileStamp StampOf(const std::wstring& path) override {
    const std::string native = Native(path, "cannot query");
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0) return StampFrom(st);
    if (errno == ENOENT || errno == ENOTDIR) return FileStamp{};
    throw PosixError(errno, "cannot query", native);
  }

  std::unique_ptr<SourceFile> OpenSource(const std::wstring& path, bool) override {
    const std::string native = Native(path, "cannot open");
    // Without waiting for a writer when the name is a pipe: the caller
    // refuses what is not a normal file by its stamp.
    int flags = O_RDONLY | O_CLOEXEC | O_NOATIME | O_NONBLOCK;
    int fd;
    do {
      fd = ::open(native.c_str(), flags);
      // Only the file's owner may leave its access time alone.
      if (fd < 0 && errno == EPERM && (flags & O_NOATIME) != 0) {
        flags &= ~O_NOATIME;
        errno = EINTR;
      }
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw PosixError(errno, "cannot open", native);
    return std::make_unique<PosixSourceFile>(fd, native);
  }

  std::unique_ptr<NewFile> CreateNew(const std::wstring& path) override {
    const std::string native = Native(path, "cannot create");
    int fd;
    do {
      fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) return nullptr;
    if (fd < 0) throw PosixError(errno, "cannot create", native);
    return std::make_unique<PosixNewFile>(fd, native);
  }

  LinkResult HardLink(const std::wstring& existing, const std::wstring& link) override {
    const std::string from = Native(existing, "cannot link");
    const std::string to = Native(link, "cannot link");
    if (::link(from.c_str(), to.c_str()) == 0) return LinkResult::kMade;
    switch (errno) {
      case EEXIST:
        return LinkResult::kNameTaken;
      // A file system without links (FAT says EPERM), one at its limit of
      // links, or a file the protected-links rule keeps to its owner.
      case EPERM:
      case EMLINK:
      case EOPNOTSUPP:
      case EXDEV:
        return LinkResult::kNotSupported;
      default:
        throw PosixError(errno, "cannot link " + from + " as", to);
    }
  }

  void Replace(const std::wstring& from, const std::wstring& to) override {
    const std::string source = Native(from, "cannot rename");
    const std::string target = Native(to, "cannot rename");
    if (::rename(source.c_str(), target.c_str()) != 0)
      throw PosixError(errno, "cannot rename " + source + " to", target);
  }

  void SyncFolderOf(const std::wstring& path) override {
    const std::string folder = FolderOf(Native(path, "cannot flush the folder of"));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw PosixError(errno, "cannot open the folder", folder);
    Descriptor owner(fd, folder);
    if (::fsync(fd) != 0) throw PosixError(errno, "cannot flush the folder", folder);
    owner.Close();
  }

  void Remove(const std::wstring& path) override {
    const std::string native = Native(path, "cannot remove");
    if (::unlink(native.c_str()) != 0) throw PosixError(errno, "cannot remove", native);
  }

  std::wstring OwnName(const std::wstring& path) override { return path; }

  bool RenamesOverOpenFiles() const override { return true; }

  bool NameFits(const std::wstring& path) override {
    const std::string native = Native(path, "cannot query");
    const size_t slash = native.rfind('/');
    const size_t length = slash == std::string::npos ? native.size() : native.size() - slash - 1;
    errno = 0;
    const long longest = ::pathconf(FolderOf(native).c_str(), _PC_NAME_MAX);
    return longest < 0 || length <= static_cast<size_t>(longest);
  }

  ReplaceObstacle ObstacleToReplacing(const std::wstring& path) override {
    const std::string native = Native(path, "cannot query");
    struct stat file {};
    if (::lstat(native.c_str(), &file) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return ReplaceObstacle::kNone;
      throw PosixError(errno, "cannot query", native);
    }
    const std::string folder_name = FolderOf(native);
    struct stat folder {};
    if (::stat(folder_name.c_str(), &folder) != 0) throw PosixError(errno, "cannot query the folder", folder_name);
    // In a sticky folder only the owner of a name's file or of the folder
    // may remove or replace the name.
    const uid_t user = ::geteuid();
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    if (sticky && user != 0 && file.st_uid != user && folder.st_uid != user) return ReplaceObstacle::kStickyFolder;
    return ReplaceObstacle::kNone;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace platform
