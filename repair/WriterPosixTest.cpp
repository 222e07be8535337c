// The writing of a repair against faults Linux really makes: symbolic and
// hard links, a pipe, the owner and permissions of the original, a folder
// the user may not write to and a full file system.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileSystem.h"
#include "repair/Writer.h"
#include "testing/ChildProcess.h"
#include "testing/FaultyFileSystem.h"
#include "testing/TestSupport.h"
#include "testing/WriterFixtures.h"

namespace {

namespace fs = std::filesystem;
using repair::MendedTable;
using repair::WriteRefusal;
using repair::WriteResult;
using testing_support::Bytes;
using testing_support::InChild;
using testing_support::kSkipPrefix;
using testing_support::Names;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

platform::FileSystem& Native() { return platform::NativeFileSystem(); }

// Runs body in a child; expects "" from it, or skips the test.
void ExpectInChild(const std::function<std::string()>& body) {
  // The body reports through its string because an EXPECT that fails in a child process is
  // recorded in the child's memory and never reaches this one.
  const std::string result = InChild(body);
  // A result that starts with the prefix carries the reason after it; sizeof counts the closing
  // zero, hence the - 1. GTEST_SKIP returns from this helper only, so the calling test goes on
  // with its next statement.
  if (result.rfind(kSkipPrefix, 0) == 0) GTEST_SKIP() << result.substr(sizeof kSkipPrefix - 1);
  EXPECT_EQ("", result);
}

// Records an unmet expectation.
void Expect(std::string& failures, bool condition, const std::string& what) {
  // Failures are gathered rather than stopping at the first, so one run of a child shows them all;
  // the string stays empty when every expectation is met.
  if (!condition) failures += what + "; ";
}

// The error a write throws, as its code and message, or "no error" and the
// refusal.
struct Outcome {
  std::error_code code;
  std::string what;
};
// Only std::system_error is turned into an Outcome; any other exception passes through to the
// caller.
Outcome OutcomeOf(const std::function<WriteResult()>& write) {
  try {
    const WriteResult result = write();
    // The empty code equals no error condition a test asks for, so a write that unexpectedly goes
    // through fails the comparison, and the text tells how it ended.
    return {{}, std::string("no error: ") + repair::RefusalText(result.Refused)};
  } catch (const std::system_error& e) {
    return {e.code(), e.what()};
  }
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  // lstat describes a symbolic link itself, not its target, so a link left in place of a written
  // file would not pass for that file.
  if (::lstat(path.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), path.string());
  return st;
}

class WriterPosixTest : public ::testing::Test {
 public:
  WriterPosixTest() : original_(testing_support::BigOriginal()), mended_(testing_support::Mends(original_, 9)) {
    fs::permissions(dir_.path(), fs::perms::all);
    WriteFile(table(), original_);
  }

  fs::path table() const { return dir_ / "t.dbf"; }

  TempDir dir_;
  // Must stay declared before mended_, whose initializer reads it: members are initialized in the
  // order of their declaration.
  Bytes original_;
  MendedTable mended_;
};

TEST_F(WriterPosixTest, LinksAndPipesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(WriterPosixTest&)> prepare;
    std::function<WriteResult(WriterPosixTest&)> write;
    WriteRefusal refusal;
  };
  const auto to = [](const char* output, bool force) {
    return [output, force](WriterPosixTest& t) {
      return repair::WriteToOutput(Native(), t.mended_, Wide(t.table()), Wide(t.dir_ / output), force);
    };
  };
  const auto link = [](const char* target, const char* name) {
    return [target, name](WriterPosixTest& t) { fs::create_symlink(target, t.dir_ / name); };
  };
  const auto other = [](const char* name) {
    return [name](WriterPosixTest& t) { WriteFile(t.dir_ / name, "someone's"); };
  };
  const auto both = [](auto first, auto second) {
    return [first, second](WriterPosixTest& t) {
      first(t);
      second(t);
    };
  };
  const Case cases[] = {
      {"in place on a link", link("t.dbf", "l.dbf"),
       [](WriterPosixTest& t) { return repair::WriteInPlace(Native(), t.mended_, Wide(t.dir_ / "l.dbf")); },
       WriteRefusal::kTableIsLink},
      {"output a link to a file", both(other("o.dbf"), link("o.dbf", "new.dbf")), to("new.dbf", false),
       WriteRefusal::kOutputIsLink},
      {"output a link to a file, forced", both(other("o.dbf"), link("o.dbf", "new.dbf")), to("new.dbf", true),
       WriteRefusal::kOutputIsLink},
      {"output a dangling link, forced", link("nowhere.dbf", "new.dbf"), to("new.dbf", true),
       WriteRefusal::kOutputIsLink},
      {"output a link to the table, forced", link("t.dbf", "new.dbf"), to("new.dbf", true),
       WriteRefusal::kOutputIsLink},
      {"output a hard link of the table, forced",
       [](WriterPosixTest& t) { fs::create_hard_link(t.table(), t.dir_ / "new.dbf"); }, to("new.dbf", true),
       WriteRefusal::kOutputIsTable},
      {"output's side file a dangling link, forced", link("nowhere.cut", "new.dbf.cut"), to("new.dbf", true),
       WriteRefusal::kCutTaken},
      {"backup name a dangling link", link("nowhere.bak", "t.dbf.bak"),
       [](WriterPosixTest& t) { return repair::WriteInPlace(Native(), t.mended_, Wide(t.table())); },
       WriteRefusal::kBackupTaken},
      {"the table a pipe", [](WriterPosixTest& t) { ::mkfifo((t.dir_ / "p.dbf").c_str(), 0644); },
       [](WriterPosixTest& t) {
         return repair::WriteToOutput(Native(), t.mended_, Wide(t.dir_ / "p.dbf"), Wide(t.dir_ / "new.dbf"), false);
       },
       WriteRefusal::kTableNotAFile},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    WriteFile(table(), original_);
    c.prepare(*this);
    const std::set<std::string> before = Names(dir_.path());
    EXPECT_EQ(c.refusal, c.write(*this).Refused) << c.name;
    EXPECT_TRUE(original_ == ReadFile(table())) << c.name;
    EXPECT_EQ(before, Names(dir_.path())) << c.name;
    if (fs::exists(dir_ / "o.dbf")) {
      EXPECT_EQ("someone's", ReadFile(dir_ / "o.dbf")) << c.name;
    }
  }
}

TEST_F(WriterPosixTest, AnOutputIsReadThroughALinkToTheTable) {
  fs::create_symlink("t.dbf", dir_ / "l.dbf");
  const WriteResult result =
      repair::WriteToOutput(Native(), mended_, Wide(dir_ / "l.dbf"), Wide(dir_ / "new.dbf"), false);
  ASSERT_EQ(WriteRefusal::kNone, result.Refused);
  EXPECT_TRUE(testing_support::MendedBytes(original_, 9) == ReadFile(dir_ / "new.dbf"));
  EXPECT_TRUE(original_ == ReadFile(table()));
}

// The mended table, its side file and a copied backup take the original's
// permission bits, and as root its owner and group; as another user, who
// may not give a file away, the owner is the writer and the bits are kept
// all the same, and the group where the writer is in it.
TEST_F(WriterPosixTest, OwnerAndPermissionsAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the table to another user";
  struct Case {
    const char* name;
    bool as_nobody;
    bool in_place;
    bool without_links;
    gid_t group = 65534;  // the original's; the writer is in it as well when not nobody's own
  };
  const Case cases[] = {
      {"in place", false, true, false},
      {"in place, the backup copied", false, true, true},
      {"to an output", false, false, false},
      {"to an output by a user who may not give the file away", true, false, false},
      {"in place by a user who may not give the file away, in the original's group", true, true, false, 50},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    WriteFile(table(), original_);
    // Owned by nobody's group and a user other than the writer.
    ASSERT_EQ(0, ::chown(table().c_str(), c.as_nobody ? 0 : 65534, c.group)) << c.name;
    ASSERT_EQ(0, ::chmod(table().c_str(), 0664)) << c.name;
    const struct stat before = StatOf(table());
    ExpectInChild([&] {
      const gid_t groups[] = {c.group};
      if (c.as_nobody && ::setgroups(1, groups) != 0) return std::string(kSkipPrefix) + "cannot set the groups";
      if (c.as_nobody && ::setgid(65534) != 0) return std::string(kSkipPrefix) + "cannot become nobody";
      if (c.as_nobody && ::setuid(65534) != 0) return std::string(kSkipPrefix) + "cannot become nobody";
      testing_support::FaultyFileSystem faulty;
      if (c.without_links) faulty.WithoutLinks();
      const WriteResult result =
          c.in_place ? repair::WriteInPlace(faulty, mended_, Wide(table()))
                     : repair::WriteToOutput(faulty, mended_, Wide(table()), Wide(dir_ / "new.dbf"), false);
      std::string failures;
      Expect(failures, result.Refused == WriteRefusal::kNone, "written");
      std::vector<fs::path> made = {fs::path(result.Result), fs::path(result.CutFile)};
      if (result.BackupCopied) made.push_back(fs::path(result.Backup));
      for (const fs::path& path : made) {
        const struct stat st = StatOf(path);
        Expect(failures, (st.st_mode & 07777) == 0664, path.filename().string() + " has the permission bits");
        Expect(failures, st.st_uid == (c.as_nobody ? 65534 : before.st_uid), path.filename().string() + " owner");
        Expect(failures, st.st_gid == before.st_gid, path.filename().string() + " group");
      }
      return failures;
    });
  }
}

TEST_F(WriterPosixTest, AFolderWithoutWritePermissionIsAClearErrorAndChangesNothing) {
  const fs::path folder = dir_ / "ro";
  fs::create_directory(folder);
  WriteFile(folder / "t.dbf", original_);
  fs::permissions(folder / "t.dbf",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  ExpectInChild([&] {
    // Root passes any permission bits: become nobody.
    if (!testing_support::BecomeNobody()) return std::string(kSkipPrefix) + "cannot leave the root user";
    if (::access(folder.c_str(), W_OK) == 0) return std::string(kSkipPrefix) + "the folder is writable all the same";
    std::string failures;
    const Outcome in_place = OutcomeOf([&] { return repair::WriteInPlace(Native(), mended_, Wide(folder / "t.dbf")); });
    const Outcome output = OutcomeOf([&] {
      return repair::WriteToOutput(Native(), mended_, Wide(folder / "t.dbf"), Wide(folder / "new.dbf"), false);
    });
    for (const Outcome& outcome : {in_place, output}) {
      Expect(failures, outcome.code == std::errc::permission_denied, "permission denied: " + outcome.what);
      Expect(failures, outcome.what.find("cannot create " + folder.string()) == 0, "names the file: " + outcome.what);
    }
    return failures;
  });
  EXPECT_TRUE(original_ == ReadFile(folder / "t.dbf"));
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(folder));
}

// The extended attributes of a file, by name.
std::map<std::string, std::string> AttributesOf(const fs::path& path) {
  std::map<std::string, std::string> attributes;
  std::string names(4096, '\0');
  const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
  if (size < 0) throw std::system_error(errno, std::generic_category(), path.string());
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    std::string value(4096, '\0');
    const ssize_t length = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (length < 0) throw std::system_error(errno, std::generic_category(), path.string() + " " + name);
    value.resize(static_cast<size_t>(length));
    attributes[name] = value;
  }
  return attributes;
}

// An access control list as Linux stores it: the owner rw-, the file's
// group r--, nobody rw-, the mask rw-, others ---.
std::string NobodyMayWrite() {
  std::string list;
  const auto put = [&list](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) list += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // the version
  const struct {
    uint16_t tag, rights;
    uint32_t id;
  } entries[] = {
      {0x01, 6, 0xFFFFFFFF}, {0x02, 6, 65534}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
  for (const auto& e : entries) {
    put(e.tag, 2);
    put(e.rights, 2);
    put(e.id, 4);
  }
  return list;
}

// Every file written from a table takes its extended attributes, its
// access control list among them, which narrows the group's bits to its
// mask: copying only the permission bits would give the file's own group
// the mask's rights and take nobody's away.
TEST_F(WriterPosixTest, ExtendedAttributesAndTheAccessControlListAreKept) {
  const std::string list = NobodyMayWrite();
  for (const bool in_place : {true, false}) {
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    WriteFile(table(), original_);
    ASSERT_EQ(0, ::chmod(table().c_str(), 0664));
    if (::setxattr(table().c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0 ||
        ::setxattr(table().c_str(), "user.note", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "the file system takes no access control list or user attribute";
    }
    const std::map<std::string, std::string> before = AttributesOf(table());
    const mode_t mode = StatOf(table()).st_mode & 07777;
    ASSERT_EQ(0660, mode);
    const WriteResult result =
        in_place ? repair::WriteInPlace(Native(), mended_, Wide(table()))
                 : repair::WriteToOutput(Native(), mended_, Wide(table()), Wide(dir_ / "new.dbf"), false);
    ASSERT_EQ(WriteRefusal::kNone, result.Refused) << in_place;
    EXPECT_EQ(std::vector<std::string>{}, result.NotKept) << in_place;
    for (const std::wstring& made : {result.Result, result.CutFile}) {
      EXPECT_EQ(before, AttributesOf(fs::path(made))) << in_place;
      EXPECT_EQ(mode, StatOf(fs::path(made)).st_mode & 07777) << in_place;
    }
  }
}

// A user may not set a security.* attribute, which a table of theirs may
// have all the same: in place it would be lost, so nothing is written; an
// output says what it did not keep.
TEST_F(WriterPosixTest, AnAttributeTheUserMayNotSetIsNotLostInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set a security attribute";
  const fs::path folder = dir_ / "nobody";
  fs::create_directory(folder);
  WriteFile(folder / "t.dbf", original_);
  for (const fs::path& path : {folder, folder / "t.dbf"}) ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534));
  if (::setxattr((folder / "t.dbf").c_str(), "security.zentrova", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the file system takes no security attribute";
  }
  ExpectInChild([&] {
    if (!testing_support::BecomeNobody()) return std::string(kSkipPrefix) + "cannot leave the root user";
    std::string failures;
    const WriteResult in_place = repair::WriteInPlace(Native(), mended_, Wide(folder / "t.dbf"));
    Expect(failures, in_place.Refused == WriteRefusal::kAttributesNotKept, "in place refused");
    Expect(failures, in_place.NotKept == std::vector<std::string>{"security.zentrova"}, "in place names it");
    Expect(failures, Names(folder) == std::set<std::string>{"t.dbf"}, "in place: no file made");
    const WriteResult output =
        repair::WriteToOutput(Native(), mended_, Wide(folder / "t.dbf"), Wide(folder / "new.dbf"), false);
    Expect(failures, output.Refused == WriteRefusal::kNone, "the output written");
    Expect(failures, output.NotKept == std::vector<std::string>{"security.zentrova"}, "the output names it");
    return failures;
  });
  EXPECT_TRUE(original_ == ReadFile(folder / "t.dbf"));
}

// In a sticky folder (as /tmp) another user's table may be writable but
// not replaceable: nothing is made, where a backup link left behind would
// be a second name of the table that the user could not remove.
TEST_F(WriterPosixTest, AnotherUsersTableInAStickyFolderIsRefusedBeforeAnyFileIsMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own the table and the folder";
  const fs::path folder = dir_ / "sticky";
  fs::create_directory(folder);
  ASSERT_EQ(0, ::chmod(folder.c_str(), 01777));
  WriteFile(folder / "t.dbf", original_);
  ASSERT_EQ(0, ::chmod((folder / "t.dbf").c_str(), 0666));
  ExpectInChild([&] {
    if (!testing_support::BecomeNobody()) return std::string(kSkipPrefix) + "cannot leave the root user";
    std::string failures;
    const Outcome outcome = OutcomeOf([&] { return repair::WriteInPlace(Native(), mended_, Wide(folder / "t.dbf")); });
    Expect(failures, outcome.what == std::string("no error: ") + repair::RefusalText(WriteRefusal::kStickyFolder),
           "refused for the sticky folder: " + outcome.what);
    return failures;
  });
  EXPECT_TRUE(original_ == ReadFile(folder / "t.dbf"));
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(folder));
}

// Makes a private mount namespace and mounts a tmpfs on folder; returns ""
// or why it cannot.
std::string MountTmpfs(const fs::path& folder, const std::string& options) {
  // The namespace comes first so that the mount below is seen by this process alone and goes away
  // with it; the caller therefore has to be a child process.
  if (::unshare(CLONE_NEWNS) != 0) return "cannot make a mount namespace (needs CAP_SYS_ADMIN)";
  // Where the mounts are shared, a new mount would spread to the namespace this one was copied
  // from; MS_REC covers the mounts below the root too.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "cannot make the mounts private";
  fs::create_directories(folder);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return "cannot mount a tmpfs";
  return "";
}

TEST_F(WriterPosixTest, AFullFileSystemIsAClearErrorAndChangesNothing) {
  ExpectInChild([&] {
    const fs::path folder = dir_ / "full";
    const std::string why = MountTmpfs(folder, "size=8m");
    if (!why.empty()) return kSkipPrefix + why;
    WriteFile(folder / "t.dbf", original_);
    // Every block that is left, but one chunk's worth: the new file starts
    // and runs out of room part way.
    {
      const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
      const std::string block(4096, 'f');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      ::ftruncate(fd, std::max<off_t>(0, ::lseek(fd, 0, SEEK_CUR) - (1 << 20)));
      ::close(fd);
    }
    const std::set<std::string> before = Names(folder);
    std::string failures;
    const Outcome in_place = OutcomeOf([&] { return repair::WriteInPlace(Native(), mended_, Wide(folder / "t.dbf")); });
    Expect(failures, ReadFile(folder / "t.dbf") == original_, "in place: the table is unchanged");
    Expect(failures, Names(folder) == before, "in place: no new file");
    const Outcome output = OutcomeOf([&] {
      return repair::WriteToOutput(Native(), mended_, Wide(folder / "t.dbf"), Wide(folder / "new.dbf"), false);
    });
    Expect(failures, Names(folder) == before, "output: no new file");
    for (const Outcome& outcome : {in_place, output}) {
      Expect(failures, outcome.code == std::errc::no_space_on_device, "no space: " + outcome.what);
      Expect(failures, outcome.what.find("cannot write " + folder.string()) == 0, "names the file: " + outcome.what);
    }
    return failures;
  });
}

}  // namespace
