// The writing of a repair on every platform: the pieces put together in
// chunks, each way of writing failing at every step in turn, the refusals,
// and another program changing the table while it is read.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileSystem.h"
#include "repair/MendedTable.h"
#include "repair/Writer.h"
#include "testing/FaultyFileSystem.h"
#include "testing/TestSupport.h"
#include "testing/WriterFixtures.h"

namespace {

namespace fs = std::filesystem;
using repair::MendedTable;
using repair::Piece;
using repair::WriteRefusal;
using repair::WriteResult;
using testing_support::BigOriginal;
using testing_support::Bytes;
using testing_support::CutBytes;
using testing_support::FaultyFileSystem;
using testing_support::FsCall;
using testing_support::FsFault;
using testing_support::MendedBytes;
using testing_support::Mends;
using testing_support::Names;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// The ways of writing, each with a file system of its own kind.
enum class Way { kInPlace, kInPlaceCopied, kOutput, kOutputForced };

const char* WayName(Way way) {
  switch (way) {
    case Way::kInPlace:
      return "in place, the backup a hard link";
    case Way::kInPlaceCopied:
      return "in place, the backup a copy";
    case Way::kOutput:
      return "to a new output";
    case Way::kOutputForced:
      return "over an existing output";
  }
  return "?";
}

constexpr Way kWays[] = {Way::kInPlace, Way::kInPlaceCopied, Way::kOutput, Way::kOutputForced};

class WriterTest : public ::testing::Test {
 public:
  WriterTest() : original_(BigOriginal()), mended_(Mends(original_, 123)) {}

  fs::path table() const { return dir_ / "t.dbf"; }
  fs::path output() const { return dir_ / "new.dbf"; }

  // A fresh folder that holds the original, and for kOutputForced an old
  // output.
  void Place(Way way) {
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    WriteFile(table(), original_);
    if (way == Way::kOutputForced) WriteFile(output(), "old output");
  }

  WriteResult Write(FaultyFileSystem& faulty, Way way) {
    if (way == Way::kInPlaceCopied) faulty.WithoutLinks();
    if (way == Way::kInPlace || way == Way::kInPlaceCopied) return repair::WriteInPlace(faulty, mended_, Wide(table()));
    return repair::WriteToOutput(faulty, mended_, Wide(table()), Wide(output()), way == Way::kOutputForced);
  }

  TempDir dir_;
  Bytes original_;
  MendedTable mended_;
};

TEST_F(WriterTest, WritesTheMendedTableTheCutBytesAndTheBackup) {
  const Bytes mended = MendedBytes(original_, 123);
  const Bytes cut = CutBytes(original_, 123);
  ASSERT_EQ(mended_.Length(), mended.size());
  ASSERT_EQ(mended_.CutLength(), cut.size());
  for (const Way way : kWays) {
    Place(way);
    FaultyFileSystem faulty;
    const WriteResult result = Write(faulty, way);
    ASSERT_EQ(WriteRefusal::kNone, result.Refused) << WayName(way);
    const bool in_place = way == Way::kInPlace || way == Way::kInPlaceCopied;
    const fs::path written = in_place ? table() : output();
    EXPECT_EQ(Wide(written), result.Result) << WayName(way);
    EXPECT_EQ(Wide(written) + L".cut", result.CutFile) << WayName(way);
    EXPECT_TRUE(mended == ReadFile(written)) << WayName(way);
    EXPECT_TRUE(cut == ReadFile(written.string() + ".cut")) << WayName(way);
    if (in_place) {
      EXPECT_EQ(Wide(table()) + L".bak", result.Backup) << WayName(way);
      EXPECT_TRUE(original_ == ReadFile(dir_ / "t.dbf.bak")) << WayName(way);
      EXPECT_EQ(way == Way::kInPlaceCopied, result.BackupCopied) << WayName(way);
      EXPECT_EQ((std::set<std::string>{"t.dbf", "t.dbf.bak", "t.dbf.cut"}), Names(dir_.path())) << WayName(way);
    } else {
      EXPECT_TRUE(original_ == ReadFile(table())) << WayName(way);
      EXPECT_EQ((std::set<std::string>{"t.dbf", "new.dbf", "new.dbf.cut"}), Names(dir_.path())) << WayName(way);
    }
  }
}

TEST_F(WriterTest, NothingCutOffMakesNoSideFileAndAnotherSuffixNamesTheBackup) {
  mended_.Cuts.clear();
  mended_.Pieces = {Piece::Copy(0, original_.size()), Piece::Literal("\x1A")};
  WriteFile(table(), original_);
  FaultyFileSystem faulty;
  const WriteResult result = repair::WriteInPlace(faulty, mended_, Wide(table()), L"~1");
  ASSERT_EQ(WriteRefusal::kNone, result.Refused);
  EXPECT_EQ(L"", result.CutFile);
  EXPECT_TRUE(original_ + "\x1A" == ReadFile(table()));
  EXPECT_TRUE(original_ == ReadFile(dir_ / "t.dbf~1"));
  EXPECT_EQ((std::set<std::string>{"t.dbf", "t.dbf~1"}), Names(dir_.path()));
}

// Every call a successful write makes fails in turn: writing the new file,
// giving it the original's access, flushing and closing it, the side file,
// keeping the backup (a link, or a copy where there are no links), the
// rename and the flush of the folder. Each failure reaches the caller and
// leaves the original byte for byte under its name and no file that was
// not there before.
TEST_F(WriterTest, FailureAtEveryStepLeavesTheOriginalAndNoStrayFile) {
  const Bytes mended = MendedBytes(original_, 123);
  for (const Way way : kWays) {
    Place(way);
    const std::set<std::string> before = Names(dir_.path());
    FaultyFileSystem recorder;
    recorder.Record();
    // The calls made once the folder is flushed only check the original
    // for a change made at the last moment.
    std::array<int, testing_support::kFsCallKinds> at_flush{};
    recorder.Before(FsCall::kSyncFolder, 1, [&] {
      for (int kind = 0; kind < testing_support::kFsCallKinds; ++kind) {
        at_flush[kind] = recorder.Count(static_cast<FsCall>(kind));
      }
    });
    ASSERT_EQ(WriteRefusal::kNone, Write(recorder, way).Refused) << WayName(way);
    // The steps the writing is made of were all taken.
    for (const FsCall step : {FsCall::kCreateNew, FsCall::kWrite, FsCall::kSync, FsCall::kClose, FsCall::kSyncFolder}) {
      EXPECT_LT(0, recorder.Count(step)) << WayName(way) << ": " << testing_support::FsCallName(step);
    }
    if (way == Way::kInPlace || way == Way::kInPlaceCopied) {
      EXPECT_EQ(1, recorder.Count(FsCall::kHardLink)) << WayName(way);
      EXPECT_EQ(1, recorder.Count(FsCall::kReplace)) << WayName(way);
    }
    for (const FsFault& fault : recorder.EveryFault()) {
      Place(way);
      FaultyFileSystem faulty;
      faulty.Inject({fault});
      const std::string name = std::string(WayName(way)) + ", " + fault.Name();
      if (fault.n > at_flush[static_cast<size_t>(fault.call)]) {
        // A check that cannot be made takes nothing back.
        EXPECT_NO_THROW(Write(faulty, way)) << name;
        EXPECT_TRUE(mended == ReadFile(table())) << name;
        continue;
      }
      EXPECT_THROW(Write(faulty, way), std::system_error) << name;
      EXPECT_TRUE(faulty.Failed()) << name;
      EXPECT_TRUE(original_ == ReadFile(table())) << name;
      EXPECT_EQ(before, Names(dir_.path())) << name;
      if (way == Way::kOutputForced) {
        // A failure after the rename over the old output keeps the new one
        // whole in its place: the old output was to be replaced.
        const Bytes output_now = ReadFile(output());
        EXPECT_TRUE(output_now == "old output" || output_now == mended) << name;
      }
    }
  }
}

// When the folder cannot be flushed after the rename and the original
// cannot be renamed back either, both files are kept whole and the error
// says where the original is.
TEST_F(WriterTest, FailedFolderFlushAndFailedRestoreKeepBothFiles) {
  Place(Way::kInPlace);
  FaultyFileSystem faulty;
  faulty.Inject({{FsCall::kSyncFolder, 1}, {FsCall::kReplace, 2}});
  try {
    repair::WriteInPlace(faulty, mended_, Wide(table()));
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("the original is kept as its backup")) << e.what();
  }
  EXPECT_TRUE(original_ == ReadFile(dir_ / "t.dbf.bak"));
  EXPECT_TRUE(MendedBytes(original_, 123) == ReadFile(table()));
  EXPECT_EQ((std::set<std::string>{"t.dbf", "t.dbf.bak", "t.dbf.cut"}), Names(dir_.path()));
}

// What every refusal leaves: each file as it was, and no new one.
TEST_F(WriterTest, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(WriterTest&)> prepare;
    std::function<WriteResult(WriterTest&, FaultyFileSystem&)> write;
    WriteRefusal refusal;
  };
  const auto in_place = [](const std::wstring& suffix) {
    return [suffix](WriterTest& t, FaultyFileSystem& f) {
      return repair::WriteInPlace(f, t.mended_, Wide(t.table()), suffix);
    };
  };
  const auto to = [](const fs::path& name, bool force) {
    return [name, force](WriterTest& t, FaultyFileSystem& f) {
      return repair::WriteToOutput(f, t.mended_, Wide(t.table()), Wide(t.dir_.path() / name), force);
    };
  };
  // The mends without anything cut off.
  const auto uncut = [](auto write) {
    return [write](WriterTest& t, FaultyFileSystem& f) {
      t.mended_.Cuts.clear();
      t.mended_.Pieces = {Piece::Copy(0, t.original_.size()), Piece::Literal("\x1A")};
      return write(t, f);
    };
  };
  const auto nothing = [](WriterTest&) {};
  const auto file = [](const char* name) { return [name](WriterTest& t) { WriteFile(t.dir_ / name, "someone's"); }; };
  const auto folder = [](const char* name) { return [name](WriterTest& t) { fs::create_directory(t.dir_ / name); }; };
  const Case cases[] = {
      {"backup name taken", file("t.dbf.bak"), in_place(L".bak"), WriteRefusal::kBackupTaken},
      {"backup name taken by a folder", folder("t.dbf.old"), in_place(L".old"), WriteRefusal::kBackupTaken},
      {"side file name taken in place", file("t.dbf.cut"), in_place(L".bak"), WriteRefusal::kCutTaken},
      {"empty suffix", nothing, in_place(L""), WriteRefusal::kBadSuffix},
      {"suffix with a slash", nothing, in_place(L"/x"), WriteRefusal::kBadSuffix},
      {"suffix with a backslash", nothing, in_place(L"\\x"), WriteRefusal::kBadSuffix},
      {"suffix with a zero character", nothing, in_place(std::wstring(L"a\0b", 3)), WriteRefusal::kBadSuffix},
      {"the side file's suffix", nothing, in_place(L".cut"), WriteRefusal::kBadSuffix},
      {"output exists", file("new.dbf"), to("new.dbf", false), WriteRefusal::kOutputExists},
      {"output is a folder", folder("new.dbf"), to("new.dbf", false), WriteRefusal::kOutputNotAFile},
      {"output is a folder, forced", folder("new.dbf"), to("new.dbf", true), WriteRefusal::kOutputNotAFile},
      {"output is the table", nothing, to("t.dbf", true), WriteRefusal::kOutputIsTable},
      {"output side file exists", file("new.dbf.cut"), to("new.dbf", false), WriteRefusal::kCutTaken},
      {"output side file exists, forced", file("new.dbf.cut"), to("new.dbf", true), WriteRefusal::kCutTaken},
      {"an old side file beside an output that cuts nothing", file("new.dbf.cut"), uncut(to("new.dbf", false)),
       WriteRefusal::kCutTaken},
      {"an old side file beside a table that cuts nothing", file("t.dbf.cut"), uncut(in_place(L".bak")),
       WriteRefusal::kCutTaken},
      {"backup name a second name of the table, as a killed repair leaves it",
       [](WriterTest& t) { fs::create_hard_link(t.table(), t.dir_ / "t.dbf.bak"); }, in_place(L".bak"),
       WriteRefusal::kBackupIsTable},
      {"backup name a copy of the table, as a killed repair leaves it on a file system without links",
       [](WriterTest& t) { WriteFile(t.dir_ / "t.dbf.bak", t.original_); }, in_place(L".bak"),
       WriteRefusal::kLeftByAKilledRun},
      {"side file name the cut bytes, as a killed repair leaves them in place",
       [](WriterTest& t) { WriteFile(t.dir_ / "t.dbf.cut", CutBytes(t.original_, 123)); }, in_place(L".bak"),
       WriteRefusal::kLeftByAKilledRun},
      {"side file name the cut bytes, as a killed repair leaves them beside an output",
       [](WriterTest& t) { WriteFile(t.dir_ / "new.dbf.cut", CutBytes(t.original_, 123)); }, to("new.dbf", false),
       WriteRefusal::kLeftByAKilledRun},
      {"backup name longer than the file system takes", nothing, in_place(L"." + std::wstring(250, L'b')),
       WriteRefusal::kNameTooLong},
      {"output side file is a folder, forced", folder("new.dbf.cut"), to("new.dbf", true), WriteRefusal::kCutTaken},
      {"the table is a folder", [](WriterTest& t) { fs::create_directory(t.dir_ / "d.dbf"); },
       [](WriterTest& t, FaultyFileSystem& f) { return repair::WriteInPlace(f, t.mended_, Wide(t.dir_ / "d.dbf")); },
       WriteRefusal::kTableNotAFile},
      {"the table has a second name", [](WriterTest& t) { fs::create_hard_link(t.table(), t.dir_ / "other.dbf"); },
       in_place(L".bak"), WriteRefusal::kTableHasLinks},
      {"the table is longer than the mends say", [](WriterTest& t) { WriteFile(t.table(), t.original_ + "x"); },
       in_place(L".bak"), WriteRefusal::kTableChanged},
      {"the table's header differs from the mends'",
       [](WriterTest& t) {
         Bytes bytes = t.original_;
         bytes[4] ^= 1;
         WriteFile(t.table(), bytes);
       },
       to("new.dbf", false), WriteRefusal::kTableChanged},
  };
  for (const Case& c : cases) {
    Place(Way::kInPlace);
    c.prepare(*this);
    const std::set<std::string> before = Names(dir_.path());
    std::map<std::string, Bytes> held;
    for (const std::string& name : before) {
      if (fs::is_regular_file(dir_ / name)) held[name] = ReadFile(dir_ / name);
    }
    FaultyFileSystem faulty;
    mended_ = Mends(original_, 123);
    EXPECT_EQ(c.refusal, c.write(*this, faulty).Refused) << c.name;
    EXPECT_EQ(before, Names(dir_.path())) << c.name;
    for (const auto& [name, bytes] : held) {
      EXPECT_TRUE(bytes == ReadFile(dir_ / name)) << c.name << ": " << name;
    }
  }
}

// Another program makes a file under a name just before the writer
// creates it: a new file's name is drawn again, a fixed name is refused.
TEST_F(WriterTest, ANameTakenAtTheLastMoment) {
  struct Case {
    const char* name;
    Way way;
    std::vector<int> taken;  // the CreateNew calls that meet a taken name
    WriteRefusal refusal;
  };
  const Case cases[] = {
      {"the new file's first name", Way::kInPlace, {1}, WriteRefusal::kNone},
      {"the new file's first fifteen names",
       Way::kInPlace,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       WriteRefusal::kNone},
      {"the side file", Way::kInPlace, {2}, WriteRefusal::kCutTaken},
      {"the copied backup", Way::kInPlaceCopied, {3}, WriteRefusal::kBackupTaken},
      {"the output", Way::kOutput, {1}, WriteRefusal::kOutputExists},
      {"the output's side file", Way::kOutput, {2}, WriteRefusal::kCutTaken},
  };
  for (const Case& c : cases) {
    Place(c.way);
    const std::set<std::string> before = Names(dir_.path());
    FaultyFileSystem faulty;
    faulty.TakeNames(c.taken);
    EXPECT_EQ(c.refusal, Write(faulty, c.way).Refused) << c.name;
    if (c.refusal == WriteRefusal::kNone) {
      EXPECT_TRUE(MendedBytes(original_, 123) == ReadFile(table())) << c.name;
      EXPECT_EQ((std::set<std::string>{"t.dbf", "t.dbf.bak", "t.dbf.cut"}), Names(dir_.path())) << c.name;
    } else {
      EXPECT_TRUE(original_ == ReadFile(table())) << c.name;
      EXPECT_EQ(before, Names(dir_.path())) << c.name;
    }
  }
  // Sixteen names taken in a row: the writer gives up.
  Place(Way::kInPlace);
  FaultyFileSystem faulty;
  faulty.TakeNames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  EXPECT_THROW(Write(faulty, Way::kInPlace), std::system_error);
  EXPECT_TRUE(original_ == ReadFile(table()));
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(dir_.path()));
}

// The new file's name is the repair's, and short whatever the table's
// name: a table whose name leaves no room for a longer one is written all
// the same.
TEST_F(WriterTest, TheNewFileHasAShortNameAPersonKnowsAsTheRepairs) {
  const std::string long_name = std::string(240, 'n') + ".dbf";
  WriteFile(dir_ / long_name, original_);
  FaultyFileSystem faulty;
  std::set<std::string> while_written;
  faulty.Before(FsCall::kWrite, 1, [&] { while_written = Names(dir_.path()); });
  const WriteResult result = repair::WriteInPlace(faulty, mended_, Wide(dir_ / long_name), L".b");
  ASSERT_EQ(WriteRefusal::kNone, result.Refused);
  EXPECT_TRUE(MendedBytes(original_, 123) == ReadFile(dir_ / long_name));
  while_written.erase(long_name);
  while_written.erase(long_name + ".b");
  ASSERT_EQ(1u, while_written.size());
  const std::string temporary = *while_written.begin();
  EXPECT_EQ(std::string(32, 'n') + ".zentrova-repair-", temporary.substr(0, temporary.size() - 8)) << temporary;
  EXPECT_EQ((std::set<std::string>{long_name, long_name + ".b", long_name + ".cut"}), Names(dir_.path()));
}

TEST_F(WriterTest, OutputInAMissingFolderIsAnError) {
  Place(Way::kOutput);
  FaultyFileSystem faulty;
  EXPECT_THROW(repair::WriteToOutput(faulty, mended_, Wide(table()), Wide(dir_ / "none" / "new.dbf"), false),
               std::system_error);
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(dir_.path()));
}

TEST_F(WriterTest, MendsBeyondTheOriginalAreAnError) {
  Place(Way::kOutput);
  FaultyFileSystem faulty;
  mended_.Cuts.push_back({original_.size() - 1, 2});
  EXPECT_THROW(repair::WriteToOutput(faulty, mended_, Wide(table()), Wide(output()), false), std::invalid_argument);
  mended_.Cuts.pop_back();
  mended_.OriginalHeader.pop_back();
  EXPECT_THROW(repair::WriteInPlace(faulty, mended_, Wide(table())), std::invalid_argument);
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, Names(dir_.path()));
}

// Another program writes to the table while it is copied or after: the
// write is refused, and what the other program wrote is all that changed.
// Writes bytes to path as another program would; false where the system
// does not let it: Windows lets no program that does not share a file for
// deleting open one that is being replaced.
bool WriteAsAnotherProgram(const fs::path& path, const Bytes& bytes) {
  try {
    WriteFile(path, bytes);
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

TEST_F(WriterTest, ATableChangedWhileReadIsRefused) {
  struct Change {
    const char* name;
    // Makes the change; false where the system does not let it be made.
    std::function<bool(const fs::path&, const Bytes&)> make;
    bool seen_by_output;  // it changes the file an output reads
    // Seen in the instant before the backup link is made, whose own
    // change of the file's time of change cannot be told from it.
    bool seen_at_the_link = true;
  };
  // A record rewritten in place, the time of last write set to what it
  // was and later.
  const auto rewrite = [](std::chrono::seconds later) {
    return [later](const fs::path& p, const Bytes& b) {
      Bytes c = b;
      c[5000] = static_cast<char>(c[5000] + 1);
      const auto when = fs::last_write_time(p);
      if (!WriteAsAnotherProgram(p, c)) return false;
      fs::last_write_time(p, when + later);
      return true;
    };
  };
  const Change changes[] = {
      {"a byte appended", [](const fs::path& p, const Bytes& b) { return WriteAsAnotherProgram(p, b + "x"); }, true},
      {"the count in the header raised",
       [](const fs::path& p, const Bytes& b) {
         Bytes c = b;
         c[4] = static_cast<char>(c[4] + 1);
         return WriteAsAnotherProgram(p, c);
       },
       true},
      // The clock may not have moved since the copy began.
      {"a record rewritten, the length kept", rewrite(std::chrono::seconds(2)), true},
      {"a record rewritten, its time of last write put back", rewrite(std::chrono::seconds(0)), true, false},
      // Windows lets no file be renamed over one that is open.
      {"another file renamed over the name",
       [](const fs::path& p, const Bytes& b) {
         const fs::path other = p.string() + ".other";
         WriteFile(other, b);
         std::error_code error;
         fs::rename(other, p, error);
         if (error) fs::remove(other);
         return !error;
       },
       true},
  };
  // During the copy of the records, and after all was written.
  const FsFault moments[] = {{FsCall::kWrite, 2}, {FsCall::kHardLink, 1}};
  for (const Way way : {Way::kInPlace, Way::kInPlaceCopied, Way::kOutput}) {
    for (const Change& change : changes) {
      for (const FsFault& moment : moments) {
        if (way == Way::kOutput && moment.call == FsCall::kHardLink) continue;
        Place(way);
        const std::set<std::string> before = Names(dir_.path());
        FaultyFileSystem faulty;
        bool ran = false;
        bool made = false;
        Bytes changed;
        faulty.Before(moment.call, moment.n, [&] {
          ran = true;
          made = change.make(table(), original_);
          if (made) changed = ReadFile(table());
        });
        const std::string name = std::string(WayName(way)) + ", " + change.name + " before " + moment.Name();
        const WriteRefusal refusal = Write(faulty, way).Refused;
        const bool at_the_link = way == Way::kInPlace && moment.call == FsCall::kHardLink;
        const bool seen =
            made && (way != Way::kOutput || change.seen_by_output) && (!at_the_link || change.seen_at_the_link);
        EXPECT_EQ(seen ? WriteRefusal::kTableChanged : WriteRefusal::kNone, refusal) << name;
        ASSERT_TRUE(ran) << name;
        // What goes unseen at the link is replaced with the rest.
        if (made && !(at_the_link && !seen)) {
          EXPECT_TRUE(changed == ReadFile(table())) << name;
        }
        if (seen) {
          EXPECT_EQ(before, Names(dir_.path())) << name;
        }
      }
    }
  }
}

// Another program appends to the table after the last check, just before
// the rename: the mended table takes its place all the same, and the
// result names where the newest bytes are, which the other program wrote
// to the original.
TEST_F(WriterTest, AChangeJustBeforeTheRenameIsSeenAfterIt) {
  for (const Way way : {Way::kInPlace, Way::kInPlaceCopied}) {
    Place(way);
    FaultyFileSystem faulty;
    bool made = false;
    faulty.Before(FsCall::kReplace, 1, [&] { made = WriteAsAnotherProgram(table(), original_ + "x"); });
    const WriteResult result = Write(faulty, way);
    ASSERT_TRUE(made) << WayName(way);
    ASSERT_EQ(WriteRefusal::kNone, result.Refused) << WayName(way);
    EXPECT_TRUE(MendedBytes(original_, 123) == ReadFile(table())) << WayName(way);
    // Windows renames over no open file, so that only a linked backup
    // still reaches the original.
    if (way == Way::kInPlaceCopied && !platform::NativeFileSystem().RenamesOverOpenFiles()) {
      EXPECT_EQ(L"", result.NewestBytes) << WayName(way);
      continue;
    }
    ASSERT_NE(L"", result.NewestBytes) << WayName(way);
    EXPECT_TRUE(original_ + "x" == ReadFile(fs::path(result.NewestBytes))) << WayName(way);
    if (way == Way::kInPlace) {
      EXPECT_EQ(result.Backup, result.NewestBytes) << WayName(way);
    }
  }
  // Without a change, nothing is said.
  Place(Way::kInPlace);
  FaultyFileSystem faulty;
  EXPECT_EQ(L"", Write(faulty, Way::kInPlace).NewestBytes);
}

}  // namespace
