// The repair of damaged tables: each mend and some together, each result
// checked by the checker program, inspected, and compared record by record
// with what the original held; the tables it must refuse left as they
// were; and a second repair of a mended table, which finds nothing to do.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diagnosis/Findings.h"
#include "diagnosis/Inspect.h"
#include "diagnosis/Parts.h"
#include "platform/Env.h"
#include "platform/FileSystem.h"
#include "repair/RepairTable.h"
#include "testing/FaultyFileSystem.h"
#include "testing/RunProgram.h"
#include "testing/TestSupport.h"
#include "testing/WriterFixtures.h"

namespace {

namespace fs = std::filesystem;
using repair::Outcome;
using repair::RepairOptions;
using repair::WriteMode;
using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::ColumnLayout;
using testing_support::Fixed16At;
using testing_support::Fixed32At;
using testing_support::PutFixed16;
using testing_support::PutFixed32;
using testing_support::ReadFile;
using testing_support::TableLayout;
using testing_support::TempDir;
using testing_support::WriteFile;

// The two columns set every offset used below: a record is one flag byte, ten bytes of NAME and
// three of AGE, the number right-aligned. Changing a width means changing the records, kRecord and
// the cases that count bytes.
const std::vector<ColumnLayout> kColumns = {{"NAME", 'C', 10}, {"AGE", 'N', 3}};
const Bytes kAnn = " Ann        42";
// The star in the flag byte marks a deleted record, so the tests also show that a repair keeps
// deleted records and their flags.
const Bytes kBob = "*Bob         7";
const Bytes kCid = " Cid       100";
// The 32-byte file header, two 32-byte descriptors and the one-byte terminator: 32 + 64 + 1 = 97,
// which is also the offset of the first record.
constexpr size_t kHeader = 32 * 2 + 33;
constexpr size_t kRecord = 14;

// A count of -1 makes the header count the records given; another value is written as it stands,
// which is how a wrong count gets into a table. Table({kAnn, kBob}, true, 3) has two records and
// claims three.
Bytes Table(std::vector<Bytes> records, bool end_marker = true, int32_t count = -1) {
  return BuildTable({kColumns, std::move(records), end_marker, count});
}

// 97 bytes of header and descriptors, three records of 14 and the end marker make 140 bytes. Cut()
// counts from the start of these, so Cut(kHeader + 2 * kRecord + 5) keeps 130: two records and
// five bytes of the third.
Bytes Sound() { return Table({kAnn, kBob, kCid}); }

// The sound table's bytes cut to length.
Bytes Cut(size_t length) { return Sound().substr(0, length); }

// The table is taken by value, so the caller's copy stays as it was and calls can be nested to
// combine damages. An offset past the end throws instead of quietly lengthening the table.
Bytes WithByte(Bytes bytes, size_t offset, char byte) {
  bytes.at(offset) = byte;
  return bytes;
}

Bytes WithFixed16(Bytes bytes, size_t offset, int16_t value) {
  PutFixed16(bytes, offset, value);
  return bytes;
}

// The sound table written as a writer that forgets the terminator does:
// the records right after the descriptors, the header's length counting
// no terminator.
Bytes WithoutTerminator(Bytes bytes) {
  // The terminator is the last byte before the records, at offset 96. With it gone the first
  // record starts there, and the length at offset 8 is set to 96 to agree, so only the missing
  // byte itself is wrong.
  bytes.erase(kHeader - 1, 1);
  PutFixed16(bytes, 8, static_cast<int16_t>(kHeader - 1));
  return bytes;
}

repair::PlanOptions EndMarker() {
  repair::PlanOptions options;
  options.EndMarker = true;
  return options;
}

repair::PlanOptions CodePage(int code_page) {
  repair::PlanOptions options;
  options.CodePage = code_page;
  return options;
}

// Three names in 866 (Ivanov, Petrov, Sidorov) in a table that declares
// the language driver given.
Bytes RussianIn866(char driver) {
  const Bytes names = Table(
      {" \x88\xA2\xA0\xAD\xAE\xA2      1", " \x8F\xA5\xE2\xE0\xAE\xA2      2", " \x91\xA8\xA4\xAE\xE0\xAE\xA2     3"});
  return WithByte(names, 29, driver);
}

// Says how a flag byte that is neither a space nor a star is to be read. Without such an option
// the planner refuses the table, as the first refusal case shows.
repair::PlanOptions Odd(repair::OddFlags odd) {
  repair::PlanOptions options;
  options.Odd = odd;
  return options;
}

repair::PlanOptions CountFrom(repair::CountFrom count) {
  repair::PlanOptions options;
  options.Count = count;
  return options;
}

// The record with the end marker for its flag.
Bytes MarkerFlagged(const Bytes& record) { return WithByte(record, 0, '\x1A'); }

// One damaged table and all that its repair should give. The fields with defaults come last, so a
// case that cuts nothing, ends in a marker and keeps its driver can stop after its records.
struct MendCase {
  const char* name;
  Bytes table;
  repair::PlanOptions options;
  std::vector<std::string> mends;  // the names of the mends, in order
  std::vector<Bytes> records;      // the records of the result
  Bytes cut = {};                  // the side file; "" for none
  bool end_marker = true;          // the result ends in one
  // The default is the driver byte a built table already carries, so a case that asks for no code
  // page also checks that the byte is left alone.
  uint8_t driver = 0x65;           // the result's language driver
};

std::vector<MendCase> MendCases() {
  const Bytes sound = Sound();
  Bytes named = sound;
  named.replace(32 + 32 + 4, 3, "\x01XY", 3);  // after AGE's zero byte
  Bytes named_cut = named.substr(0, kHeader + kRecord + 5);
  return {
      {"cut inside a record: the count too large, no end marker",
       Cut(kHeader + 2 * kRecord + 5),
       {},
       {"record-count", "stray-bytes"},
       {kAnn, kBob},
       kCid.substr(0, 5)},
      {"cut at a record boundary: the count too large, legal without an end marker",
       Cut(kHeader + 2 * kRecord),
       {},
       {"record-count"},
       {kAnn, kBob},
       "",
       false},
      {"cut at a record boundary, an end marker asked for",
       Cut(kHeader + 2 * kRecord),
       EndMarker(),
       {"record-count", "end-marker-missing"},
       {kAnn, kBob}},
      {"the count too small, the file's records taken",
       Table({kAnn, kBob, kCid}, true, 1),
       CountFrom(repair::CountFrom::kFile),
       {"record-count"},
       {kAnn, kBob, kCid}},
      {"the count too small, the header's records kept",
       Table({kAnn, kBob, kCid}, true, 1),
       CountFrom(repair::CountFrom::kHeader),
       {"stray-bytes"},
       {kAnn},
       kBob + kCid + "\x1A"},
      {"a compaction that wrote its count and end marker, not its length",
       Table({kAnn, kCid, MarkerFlagged(kBob), kCid}, false, 2),
       {},
       {"stray-bytes"},
       {kAnn, kCid},
       MarkerFlagged(kBob) + kCid},
      {"a zap that did not shorten the file",
       Table({MarkerFlagged(kAnn), kBob}, true, 0),
       {},
       {"stray-bytes"},
       {},
       MarkerFlagged(kAnn) + kBob + "\x1A"},
      {"an end marker as a flag is no odd flag taken as live",
       Table({WithByte(kAnn, 0, '?'), MarkerFlagged(kBob), kCid}, false, 1),
       Odd(repair::OddFlags::kLive),
       {"odd-flags", "stray-bytes"},
       {kAnn},
       MarkerFlagged(kBob) + kCid},
      {"the end marker misplaced: the count one too many",
       Table({kAnn, kBob}, true, 3),
       {},
       {"record-count"},
       {kAnn, kBob}},
      {"stray bytes after the end marker", sound + "tail", {}, {"stray-bytes"}, {kAnn, kBob, kCid}, "\x1Atail"},
      {"stray bytes without an end marker", Table({kAnn, kBob}, false) + "xy", {}, {"stray-bytes"}, {kAnn, kBob}, "xy"},
      {"no end marker, one asked for", Table({kAnn}, false), EndMarker(), {"end-marker-missing"}, {kAnn}},
      {"the header length too large", WithFixed16(sound, 8, kHeader + 2), {}, {"header-length"}, {kAnn, kBob, kCid}},
      {"the record length without the flag",
       WithFixed16(sound, 10, kRecord - 1),
       {},
       {"record-length"},
       {kAnn, kBob, kCid}},
      {"the header length wrong in a table cut at a record boundary",
       WithFixed16(Cut(kHeader + kRecord), 8, kHeader - 1),
       {},
       {"record-count", "header-length"},
       {kAnn},
       "",
       false},
      {"no terminator: the descriptors run into the records",
       WithoutTerminator(sound),
       {},
       {"header-length", "no-terminator"},
       {kAnn, kBob, kCid}},
      {"the terminator overwritten with a space: the header's lengths and the descriptors give the layout",
       WithByte(sound, kHeader - 1, ' '),
       {},
       {"no-terminator"},
       {kAnn, kBob, kCid}},
      {"bytes after a column name's zero byte", named, {}, {"bytes-after-name"}, {kAnn, kBob, kCid}},
      {"bytes after a name in a cut table",
       named_cut,
       {},
       {"record-count", "bytes-after-name", "stray-bytes"},
       {kAnn},
       kBob.substr(0, 5)},
      {"the language driver of code page 1251",
       sound,
       CodePage(1251),
       {"language-driver"},
       {kAnn, kBob, kCid},
       "",
       true,
       0xC9},
      {"the language driver of code page 437, the table cut",
       Cut(kHeader + kRecord + 1),
       CodePage(437),
       {"record-count", "language-driver", "stray-bytes"},
       {kAnn},
       kBob.substr(0, 1),
       true,
       0x01},
      {"the language driver of code page 932: FoxPro's, of the two",
       sound,
       CodePage(932),
       {"language-driver"},
       {kAnn, kBob, kCid},
       "",
       true,
       0x7B},
      {"the language driver of code page 863: the lowest of dBASE's",
       sound,
       CodePage(863),
       {"language-driver"},
       {kAnn, kBob, kCid},
       "",
       true,
       0x1C},
      {"the language driver of the code page the text reads in",
       RussianIn866('\x03'),
       CodePage(repair::kAutoCodePage),
       {"language-driver"},
       {" \x88\xA2\xA0\xAD\xAE\xA2      1", " \x8F\xA5\xE2\xE0\xAE\xA2      2", " \x91\xA8\xA4\xAE\xE0\xAE\xA2     3"},
       "",
       true,
       0x65},
      {"odd flags taken as live",
       Table({kAnn, WithByte(kBob, 0, '?')}),
       Odd(repair::OddFlags::kLive),
       {"odd-flags"},
       {kAnn, WithByte(kBob, 0, ' ')}},
      {"odd flags taken as deleted, the table cut",
       Table({WithByte(kAnn, 0, 0), kBob}, false, 5),
       Odd(repair::OddFlags::kDeleted),
       {"record-count", "odd-flags"},
       {WithByte(kAnn, 0, '*'), kBob},
       "",
       false},
  };
}

// Only the first refusal is compared, so the order in which the planner reports them matters to
// these cases.
struct RefusalCase {
  const char* name;
  Bytes table;
  std::string refusal;  // the name of the first refusal
  repair::PlanOptions options = {};
};

std::vector<RefusalCase> RefusalCases() {
  const Bytes sound = Sound();
  std::vector<ColumnLayout> many(256, {"C", 'C', 1});
  // A memo column, whose file is missing.
  Bytes memo =
      WithByte(BuildTable({{{"NAME", 'C', 10}, {"NOTE", 'M', 10}}, {" Ann                 1"}, true, 2}), 0, '\x83');
  return {
      {"odd flags, not said what they are", Table({kAnn, WithByte(kBob, 0, 'X')}), "odd-flags"},
      {"a bad cell where the cells decide the reading: the terminator a space",
       WithByte(Table({kAnn, " Bob       4x2"}, false), kHeader - 1, ' '), "layout"},
      {"the memo file missing", memo, "memo-missing"},
      {"a count below the records: appends, or a compaction's leftovers", Table({kAnn, kBob, kCid}, true, 1),
       "record-count"},
      {"records past an end marker flag that the count claims", Table({kAnn, MarkerFlagged(kBob), kCid}, false, 3),
       "record-count"},
      {"records past an end marker flag that the count claims, odd flags taken as live",
       Table({kAnn, MarkerFlagged(kBob), kCid}, false, 3), "record-count", Odd(repair::OddFlags::kLive)},
      {"more than 255 columns", BuildTable({many, {}}), "too-many-columns"},
      {"more than 255 columns, the header length claiming fewer", WithFixed16(BuildTable({many, {}}), 8, 8001),
       "too-many-columns"},
      {"shorter than a header", sound.substr(0, 20), "short"},
      {"no code page for the text: ASCII only", sound, "code-page", CodePage(repair::kAutoCodePage)},
      {"no code page for the text: too few high bytes", Table({" J\xE9r\xF4me     42"}), "code-page",
       CodePage(repair::kAutoCodePage)},
      // KOI8-R: Ivanov, Petrov, Sidorov.
      {"no language driver for the code page of the text",
       WithByte(Table({" \xE9\xD7\xC1\xCE\xCF\xD7      1", " \xF0\xC5\xD4\xD2\xCF\xD7      2",
                       " \xF3\xC9\xC4\xCF\xD2\xCF\xD7     3"}),
                29, '\0'),
       "code-page", CodePage(repair::kAutoCodePage)},
      {"Visual FoxPro without the block after its terminator", WithByte(sound, 0, '\x30'), "layout"},
      {"dBASE 7: its descriptors are 48 bytes", WithByte(Cut(kHeader + kRecord), 0, '\x04'), "descriptor-size"},
      {"Visual FoxPro cut inside its block",
       WithFixed16(WithByte(sound, 0, '\x30'), 8, kHeader + 263).substr(0, kHeader + 100), "layout"},
      {"the header length wrong, the table cut inside a record",
       WithFixed16(Cut(kHeader + kRecord + 3), 8, kHeader + 1), "layout"},
      {"the record length wrong and no records: any length fits", WithFixed16(Table({}, false), 10, 9), "layout"},
      {"the header's lengths fit the records, the descriptors' do not",
       BuildTable({kColumns, {kAnn + "z", kBob + "z"}, true, 2, -1, 15}), "layout"},
  };
}

// The checker program, copied into a folder of its own (it writes its flag
// beside itself).
class Checker {
 public:
  // The folder exists before this body runs, since members are constructed first. It goes away
  // with the object, so a test keeps one Checker for all its cases.
  Checker() { fs::copy_file(ZENTROVA_EXE, program()); }

  // What the checker writes for a copy of the table (a check stamps the
  // date into the table).
  Bytes Check(const Bytes& table) const {
    WriteFile(dir_ / "t.dbf", table);
    // A flag left by the check before would otherwise pass for this one's result if the program
    // wrote none.
    fs::remove(dir_ / "flag");
    const auto result = testing_support::RunProgram(program(), {"check", (dir_ / "t.dbf").string()});
    EXPECT_EQ(0, result.exit_code) << result.standard_error;
    // A missing flag gives a text that cannot equal a real result, so the caller's comparison
    // fails and shows what happened.
    return fs::exists(dir_ / "flag") ? ReadFile(dir_ / "flag") : "(no flag)";
  }

 private:
  fs::path program() const { return dir_ / fs::path(ZENTROVA_EXE).filename().string(); }
  TempDir dir_;
};

// Runs the whole repair on the real file system: inspect, plan and, unless it is a dry run, write.
// The output path is given only with kOutput; the other modes leave it empty.
Outcome Repair(const fs::path& table, const repair::PlanOptions& plan, WriteMode mode, const fs::path& output = {}) {
  RepairOptions options;
  options.Plan = plan;
  options.Mode = mode;
  options.Output = testing_support::Wide(output);
  return repair::RepairTable(platform::NativeFileSystem(), table, options);
}

std::vector<std::string> MendNames(const Outcome& outcome) {
  std::vector<std::string> names;
  for (const repair::Mend& m : outcome.Mends.Mends) names.push_back(m.What);
  return names;
}

TEST(RepairTest, EachDamageIsMended) {
  const Checker checker;
  for (const MendCase& c : MendCases()) {
    TempDir dir;
    WriteFile(dir / "t.dbf", c.table);
    // Writing to another file keeps the damaged table at hand, so that the case can also show the
    // original was not touched.
    const Outcome outcome = Repair(dir / "t.dbf", c.options, WriteMode::kOutput, dir / "m.dbf");
    ASSERT_EQ("", outcome.Error) << c.name;
    EXPECT_EQ(repair::kMended, outcome.Status) << c.name;
    EXPECT_EQ(c.mends, MendNames(outcome)) << c.name;
    ASSERT_TRUE(outcome.Written) << c.name;
    EXPECT_EQ(c.table, ReadFile(dir / "t.dbf")) << c.name << ": the original untouched";

    const Bytes mended = ReadFile(dir / "m.dbf");
    const auto start = static_cast<size_t>(Fixed16At(mended, 8));
    const auto length = static_cast<size_t>(Fixed16At(mended, 10));
    EXPECT_EQ(kHeader, start) << c.name;
    EXPECT_EQ(kRecord, length) << c.name;
    EXPECT_EQ(static_cast<int32_t>(c.records.size()), Fixed32At(mended, 4)) << c.name;
    EXPECT_EQ(c.driver, static_cast<uint8_t>(mended[29])) << c.name;
    const Bytes sound = Sound();
    // Skips bytes 4 to 7, the record count, and byte 29, the language driver, which are compared
    // with the case's own values above. All else must equal the sound table, so the repair may not
    // stamp a new date into bytes 1 to 3 either.
    for (const auto& [from, to] : {std::pair<size_t, size_t>{0, 4}, {8, 29}, {30, kHeader}}) {
      EXPECT_EQ(sound.substr(from, to - from), mended.substr(from, to - from))
          << c.name << ": the header and descriptors otherwise as the sound table's, bytes " << from << " to " << to;
    }
    // Stops the test if the size is wrong, before records are taken out at computed offsets. For
    // the table cut inside its third record it is 97 + 2 * 14 + 1 = 126.
    ASSERT_EQ(start + c.records.size() * length + (c.end_marker ? 1 : 0), mended.size()) << c.name;
    for (size_t r = 0; r < c.records.size(); ++r) {
      EXPECT_EQ(c.records[r], mended.substr(start + r * length, length)) << c.name << ": record " << r + 1;
    }
    if (c.end_marker) {
      EXPECT_EQ(0x1A, mended.back()) << c.name;
    }
    // The side file's name is the output's with .cut added. Where nothing was cut there is no
    // file, which counts as empty here.
    EXPECT_EQ(c.cut, fs::exists(dir / "m.dbf.cut") ? ReadFile(dir / "m.dbf.cut") : "") << c.name;

    EXPECT_EQ("1", checker.Check(mended)) << c.name;
    const std::vector<std::string_view> left = inspect::TableWarnings(outcome.After);
    // The text after the check is evaluated only when the check fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(left.empty()) << c.name << ": " << left.front();

    // The same options are given again, so a code page, a flag reading or an end marker asked for
    // must be seen as already in place. Status 0 means neither mended nor left.
    const Outcome again = Repair(dir / "m.dbf", c.options, WriteMode::kInPlace);
    EXPECT_EQ(0, again.Status) << c.name << ": a second repair";
    EXPECT_FALSE(again.Written) << c.name;
    EXPECT_EQ(mended, ReadFile(dir / "m.dbf")) << c.name;
  }
}

TEST(RepairTest, InPlaceKeepsTheOriginalAsTheBackup) {
  TempDir dir;
  const Bytes cut = Cut(kHeader + 2 * kRecord + 5);
  WriteFile(dir / "t.dbf", cut);
  const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kInPlace);
  EXPECT_EQ(repair::kMended, outcome.Status) << outcome.Error;
  EXPECT_EQ(cut, ReadFile(dir / "t.dbf.bak"));
  EXPECT_EQ(Table({kAnn, kBob}), ReadFile(dir / "t.dbf"));
  EXPECT_EQ(kCid.substr(0, 5), ReadFile(dir / "t.dbf.cut"));
  // The exact set of names also shows that no temporary file stays behind.
  EXPECT_EQ((std::set<std::string>{"t.dbf", "t.dbf.bak", "t.dbf.cut"}), testing_support::Names(dir.path()));
}

TEST(RepairTest, WhatCannotBeMendedIsLeftAsItWas) {
  for (const RefusalCase& c : RefusalCases()) {
    TempDir dir;
    WriteFile(dir / "t.dbf", c.table);
    // The dry run comes first and must leave the file alone, since the repair in place then starts
    // from the same bytes.
    for (const WriteMode mode : {WriteMode::kDryRun, WriteMode::kInPlace}) {
      const Outcome outcome = Repair(dir / "t.dbf", c.options, mode);
      EXPECT_EQ("", outcome.Error) << c.name;
      EXPECT_EQ(repair::kLeft, outcome.Status) << c.name;
      ASSERT_FALSE(outcome.Mends.Refusals.empty()) << c.name;
      EXPECT_EQ(c.refusal, outcome.Mends.Refusals[0].What) << c.name << ": " << outcome.Mends.Refusals[0].Reason;
      EXPECT_FALSE(outcome.Written) << c.name;
      EXPECT_EQ(c.table, ReadFile(dir / "t.dbf")) << c.name;
      // A refused table gets no backup and no side file, as nothing is to be written.
      EXPECT_EQ(std::set<std::string>{"t.dbf"}, testing_support::Names(dir.path())) << c.name;
    }
  }
}

TEST(RepairTest, WritersConventionsInCellsAreLeftAsTheyAre) {
  // Numbers in exponent notation and numbers padded with zero bytes are
  // read by common readers: no refusal, and the cells keep their bytes.
  struct Case {
    const char* name;
    Bytes ann;
    Bytes bob;
    std::string_view note;
  };
  const Case cases[] = {
      {"exponent notation", " Ann       1.5E+03", " Bob        -2E-01", "cells-exponent"},
      {"zero bytes after a number", Bytes(" Ann       1500\0\0\0", 18), " Bob             7", "cells-nul-padded"},
  };
  for (const Case& c : cases) {
    const std::vector<ColumnLayout> columns = {{"NAME", 'C', 10}, {"SIZE", 'N', 7}};
    ASSERT_EQ(18u, c.ann.size()) << c.name;
    ASSERT_EQ(18u, c.bob.size()) << c.name;
    const Bytes& bob = c.bob;
    TempDir dir;
    WriteFile(dir / "t.dbf", BuildTable({columns, {c.ann, bob}, true, 3}));
    const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kOutput, dir / "m.dbf");
    EXPECT_EQ(repair::kMended, outcome.Status) << c.name << ": " << outcome.Error;
    EXPECT_EQ(std::vector<std::string>{"record-count"}, MendNames(outcome)) << c.name;
    EXPECT_EQ(BuildTable({columns, {c.ann, bob}}), ReadFile(dir / "m.dbf")) << c.name;
    EXPECT_TRUE(inspect::TableWarnings(outcome.After).empty()) << c.name;
    const std::vector<std::string_view> notes = inspect::TableNotes(outcome.After);
    EXPECT_NE(notes.end(), std::find(notes.begin(), notes.end(), c.note)) << c.name;
  }
}

TEST(RepairTest, NulPaddingTurnsOnlyTheZeroBytesAfterNumbersIntoBlanks) {
  // The live records' numbers followed by zero bytes get blanks there;
  // a deleted record, a bad cell holding zero bytes and the text keep
  // theirs, and the bad cell is left as it is.
  const std::vector<ColumnLayout> columns = {{"NAME", 'C', 4}, {"SUM", 'N', 8}};
  const Bytes ann = " Ann " + Bytes("12\0\0\0\0\0\0", 8);
  const Bytes bob = "*Bob " + Bytes("7\0\0\0\0\0\0\0", 8);
  const Bytes cid = " Cid " + Bytes(
                                  "1\0"
                                  "2\0\0\0\0\0",
                                  8);
  const Bytes dan = " Dan       42";
  const Bytes table = BuildTable({columns, {ann, bob, cid, dan}, true, 5});
  struct Case {
    bool nul_padding;
    std::vector<std::string> mends;
    Bytes ann;  // Ann's record in the result
  };
  const Case cases[] = {
      {false, {"record-count"}, ann},
      {true, {"record-count", "cells-nul-padded"}, " Ann 12      "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "t.dbf", table);
    repair::PlanOptions options;
    options.NulPadding = c.nul_padding;
    const Outcome outcome = Repair(dir / "t.dbf", options, WriteMode::kOutput, dir / "m.dbf");
    EXPECT_EQ(repair::kMended | repair::kLeft, outcome.Status) << c.nul_padding << ": " << outcome.Error;
    EXPECT_EQ(c.mends, MendNames(outcome)) << c.nul_padding;
    EXPECT_EQ(BuildTable({columns, {c.ann, bob, cid, dan}}), ReadFile(dir / "m.dbf")) << c.nul_padding;
    ASSERT_EQ(1u, outcome.Mends.Left.size()) << c.nul_padding;
    EXPECT_EQ("cells", outcome.Mends.Left[0].What) << c.nul_padding;
    if (c.nul_padding) {
      const repair::Mend& mend = outcome.Mends.Mends[1];
      EXPECT_EQ(uint64_t{32 * 2 + 33 + 1 + 4}, mend.Offset);
      EXPECT_EQ(Bytes("12\0\0\0\0\0\0", 8), mend.Old);
      EXPECT_EQ("12      ", mend.New);
      const std::vector<std::string_view> notes = inspect::TableNotes(outcome.After);
      EXPECT_EQ(notes.end(), std::find(notes.begin(), notes.end(), "cells-nul-padded"));
    }
  }
}

TEST(RepairTest, NulPaddingReadsWholeRecordsOfABigTable) {
  // Records of 7 bytes over more than one piece of 1 MiB, which 7 does not
  // divide: every number gets its blanks.
  constexpr size_t kRecords = 200000;
  const std::vector<ColumnLayout> columns = {{"N", 'N', 6}};
  const std::vector<Bytes> records(kRecords, Bytes(" 1\0\0\0\0\0", 7));
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({columns, records, false}));
  repair::PlanOptions options;
  options.NulPadding = true;
  const Outcome outcome = Repair(dir / "t.dbf", options, WriteMode::kOutput, dir / "m.dbf");
  EXPECT_EQ(repair::kMended, outcome.Status) << outcome.Error;
  EXPECT_TRUE(BuildTable({columns, std::vector<Bytes>(kRecords, " 1     "), false}) == ReadFile(dir / "m.dbf"));
}

TEST(RepairTest, RecordsOfTheFlagAloneGetNoEndMarker) {
  // Each byte after the header is a record: an end marker would be one more.
  TempDir dir;
  // A column of width 0 makes each record a single flag byte. The header claims seven records
  // where the file holds two.
  WriteFile(dir / "t.dbf", BuildTable({{{"EMPTY", 'C', 0}}, {" ", "*"}, false, 7}));
  const Outcome outcome = Repair(dir / "t.dbf", EndMarker(), WriteMode::kOutput, dir / "m.dbf");
  // Both bits are set: the count is mended from 7 to 2, but something remains that the repair does
  // not take away.
  EXPECT_EQ(repair::kMended | repair::kLeft, outcome.Status) << outcome.Error;
  EXPECT_EQ(BuildTable({{{"EMPTY", 'C', 0}}, {" ", "*"}, false}), ReadFile(dir / "m.dbf"));
  EXPECT_EQ((std::vector<std::string_view>{"column"}), inspect::TableWarnings(outcome.After));
  EXPECT_EQ((std::vector<std::string_view>{"end-marker-missing"}), inspect::TableNotes(outcome.After));
  // With the count already right, only the remaining problems are reported, even though the end
  // marker is asked for again.
  EXPECT_EQ(repair::kLeft, Repair(dir / "m.dbf", EndMarker(), WriteMode::kDryRun).Status);
}

TEST(RepairTest, AVisualFoxProTableKeepsItsBlockAndItsBinaryMemoCells) {
  // Visual FoxPro: 263 bytes after the terminator, memo cells of four
  // binary bytes; the header counts one record more than the file holds,
  // and its record length leaves out the flag, so the cells are read again
  // under the descriptors' layout.
  const std::vector<ColumnLayout> columns = {{"NAME", 'C', 4}, {"NOTE", 'M', 4}};
  // The lengths are spelled out because the memo cells hold zero bytes, at which a plain literal
  // would end. Each record is 1 + 4 + 4 = 9 bytes.
  Bytes table = BuildTable({columns, {{" Ann \x01\x00\x00\x00", 9}, {" Bob \x07\x00\x00\x00", 9}}, true, 3});
  const size_t records_at = 32 * columns.size() + 33;
  const Bytes block(263, '\0');
  table.insert(records_at, block);
  // The block belongs to the header, so the records now start at 97 + 263 = 360 and the length at
  // offset 8 must say so.
  table = WithFixed16(WithByte(table, 0, '\x30'), 8, static_cast<int16_t>(records_at + block.size()));
  table = WithFixed16(table, 10, 8);
  TempDir dir;
  WriteFile(dir / "t.dbf", table);
  const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kOutput, dir / "m.dbf");
  EXPECT_EQ(repair::kMended, outcome.Status) << outcome.Error;
  ASSERT_TRUE(outcome.Mends.Refusals.empty()) << outcome.Mends.Refusals[0].Reason;
  // Only the count, 3 to 2, and the record length, 8 to 9, may differ from the damaged table; the
  // block and the binary cells come through byte for byte.
  Bytes expected = table;
  PutFixed32(expected, 4, 2);
  PutFixed16(expected, 10, 9);
  EXPECT_EQ(expected, ReadFile(dir / "m.dbf"));
  EXPECT_TRUE(inspect::TableWarnings(outcome.After).empty()) << inspect::TableWarnings(outcome.After).front();
}

TEST(RepairTest, ABigTableIsReadOnSeveralThreads) {
  // Four parts of about 4.5 MB. The cut table is mended whole; under
  // another code page its cells are checked again, and of two that code
  // page leaves undefined, in the third and fourth parts, the first is
  // named.
  constexpr size_t kRecords = 180000;
  ASSERT_EQ(4u, inspect::PartsFor(kRecords, 100, 4));
  std::vector<Bytes> records(kRecords, " " + std::string(99, 'a'));
  for (size_t r = 0; r < kRecords; r += 7) records[r][0] = '*';
  records[100000][50] = '\x98';
  records[150000][50] = '\x98';
  const std::vector<ColumnLayout> columns = {{"TEXT", 'C', 99}};
  const Bytes cut = BuildTable({columns, records, false}).substr(0, 32 + 33 + kRecords * 100 - 40);
  records.pop_back();
  const Bytes mended = BuildTable({columns, records});
  for (const unsigned threads : {1u, 4u}) {
    TempDir dir;
    WriteFile(dir / "t.dbf", cut);
    repair::PlanOptions options;
    options.Threads = threads;
    const Outcome outcome = Repair(dir / "t.dbf", options, WriteMode::kOutput, dir / "m.dbf");
    EXPECT_EQ(repair::kMended, outcome.Status) << threads << ": " << outcome.Error;
    EXPECT_TRUE(mended == ReadFile(dir / "m.dbf")) << threads;
    EXPECT_TRUE(inspect::TableWarnings(outcome.After).empty()) << threads;

    options.CodePage = 1251;
    const Outcome left = Repair(dir / "t.dbf", options, WriteMode::kDryRun);
    EXPECT_TRUE(left.Mends.Refusals.empty()) << threads;
    ASSERT_EQ(1u, left.Mends.Left.size()) << threads;
    EXPECT_EQ("2 cells that do not fit their column's type, left as they are, the first in column 1, record 100001",
              left.Mends.Left[0].Reason)
        << threads;
  }
}

TEST(RepairTest, OddFlagsAreMendedAcrossTheWritersChunks) {
  // 2 MB of records of 100 bytes: the writer's chunks of 1 MiB end inside
  // records, and the plan holds one piece for all the records.
  std::vector<Bytes> records(20000, " " + std::string(99, 'a'));
  for (size_t r = 0; r < records.size(); r += 3) records[r][0] = static_cast<char>('?' + r % 5);
  const std::vector<ColumnLayout> columns = {{"TEXT", 'C', 99}};
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({columns, records}));
  const Outcome outcome = Repair(dir / "t.dbf", Odd(repair::OddFlags::kDeleted), WriteMode::kOutput, dir / "m.dbf");
  EXPECT_EQ(repair::kMended, outcome.Status) << outcome.Error;
  EXPECT_EQ(3u, outcome.Mends.Table.Pieces.size()) << "the header, the records, the end marker";
  for (Bytes& record : records) {
    if (record[0] != ' ') record[0] = '*';
  }
  EXPECT_TRUE(BuildTable({columns, records}) == ReadFile(dir / "m.dbf"));
}

TEST(RepairTest, AFileThatCannotBeOpenedForWritingIsPlannedAsAnyOther) {
  // The inspection finds that before the columns: 300 of them are refused
  // all the same, and the cells of a table of 255 are checked under
  // another code page (and left as they are).
  struct Case {
    int columns;
    std::string what;
    bool refused;
  };
  for (const Case& c : {Case{300, "too-many-columns", true}, Case{255, "cells", false}}) {
    const std::vector<ColumnLayout> columns(static_cast<size_t>(c.columns), {"C", 'C', 1});
    TempDir dir;
    WriteFile(dir / "t.dbf", BuildTable({columns, {" " + Bytes(static_cast<size_t>(c.columns), '\x98')}, true, 2}));
    const std::unique_ptr<platform::File> file =
        platform::CurrentEnv().Open(testing_support::Wide(dir / "t.dbf"), platform::OpenMode::kReadOnly);
    inspect::TableReport report;
    report.Refused = inspect::Refusal::kReadOnly;
    inspect::InspectFile(*file, file->Length(), report);
    const repair::Plan plan = repair::MakePlan(*file, report, CodePage(1251));
    const std::vector<repair::Problem>& problems = c.refused ? plan.Refusals : plan.Left;
    EXPECT_NE(problems.end(), std::find_if(problems.begin(), problems.end(),
                                           [&](const repair::Problem& p) { return p.What == c.what; }))
        << c.columns;
  }
}

// A memo table, a name and a memo column, whose memo file holds block 1
// only; the count one too many.
Bytes MemoTable(const std::vector<Bytes>& records) {
  return WithByte(
      BuildTable({{{"NAME", 'C', 10}, {"NOTE", 'M', 10}}, records, true, static_cast<int32_t>(records.size() + 1)}), 0,
      '\x83');
}

TEST(RepairTest, WhatTheMendsLeaveIsTheSameBeforeAndAfterWriting) {
  // Problems no mend takes away: a dry run names them as the inspection of
  // the written result does, with the same status.
  const Bytes ann = " Ann       " + Bytes(9, ' ') + "1";
  const Bytes far = " Bob       " + Bytes(8, ' ') + "99";
  Bytes no_terminator = MemoTable({ann, far});
  no_terminator.erase(32 * 2 + 32, 1);
  PutFixed16(no_terminator, 8, 32 * 2 + 32);
  struct Case {
    const char* name;
    Bytes table;
    repair::PlanOptions options;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"a last update of month 0", WithByte(Table({kAnn}, true, 2), 2, 0), {}, {"date-invalid"}},
      {"a bad cell in a cut table", Table({" Ann       x42", kBob}, false, 3), {}, {"cells"}},
      {"a bad cell in an odd record taken as live",
       Table({kAnn, "?Bob       4x2"}),
       Odd(repair::OddFlags::kLive),
       {"cells"}},
      {"a block outside the memo file", MemoTable({ann, far}), {}, {"memo-blocks"}},
      {"a block outside the memo file, no terminator", no_terminator, {}, {"memo-blocks"}},
      {"a block outside the memo file in an odd record taken as live",
       MemoTable({ann, "?" + far.substr(1)}),
       Odd(repair::OddFlags::kLive),
       {"memo-blocks"}},
  };
  Bytes memo(1024, '\0');
  PutFixed32(memo, 0, 2);
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "t.dbf", c.table);
    WriteFile(dir / "t.dbt", memo);
    const Outcome dry = Repair(dir / "t.dbf", c.options, WriteMode::kDryRun);
    EXPECT_EQ(repair::kMended | repair::kLeft, dry.Status) << c.name;
    std::vector<std::string> left;
    for (const repair::Problem& p : dry.Mends.Left) left.push_back(p.What);
    EXPECT_EQ(c.left, left) << c.name;
    const Outcome written = Repair(dir / "t.dbf", c.options, WriteMode::kInPlace);
    EXPECT_EQ(dry.Status, written.Status) << c.name << ": " << written.Error;
    const std::vector<std::string_view> after = inspect::TableWarnings(written.After);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.end()), c.left) << c.name;
  }
}

TEST(RepairTest, RecordsReadAsDescriptorsCallForNoMemoFile) {
  // Without a terminator the second descriptor would be the first record,
  // whose type byte reads 'M': the table's one column is text all the same.
  TempDir dir;
  // A descriptor's type is its byte 11. In the first record that is the M: byte 0 is the flag and
  // bytes 1 to 10 are the digits. Version 0x83 with a memo column would call for a memo file, and
  // the folder has none.
  Bytes table =
      WithByte(BuildTable({{{"TEXT", 'C', 20}}, {" 0123456789Mxyz      ", " second record       "}}), 0, '\x83');
  table.erase(32 + 32, 1);
  PutFixed16(table, 8, 32 + 32);
  WriteFile(dir / "t.dbf", table);
  const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kDryRun);
  EXPECT_EQ(repair::kMended, outcome.Status);
  EXPECT_TRUE(outcome.Mends.Refusals.empty()) << outcome.Mends.Refusals[0].What;
}

TEST(RepairTest, ADescriptorChangedAfterThePlanIsNotWrittenOver) {
  TempDir dir;
  const Bytes cut = Cut(kHeader + kRecord + 5);
  WriteFile(dir / "t.dbf", cut);
  const Outcome planned = Repair(dir / "t.dbf", {}, WriteMode::kDryRun);
  ASSERT_TRUE(planned.Mends.Writes());
  // Another program renames a column: the same length, the same first 32
  // bytes.
  const Bytes renamed = WithByte(cut, 32, 'X');
  WriteFile(dir / "t.dbf", renamed);
  // Writes from the plan made before the rename. Length and file header still match it, so the
  // change can be noticed only by comparing the descriptors as well.
  const repair::WriteResult result =
      repair::WriteInPlace(platform::NativeFileSystem(), planned.Mends.Table, testing_support::Wide(dir / "t.dbf"));
  EXPECT_EQ(repair::WriteRefusal::kTableChanged, result.Refused);
  EXPECT_EQ(renamed, ReadFile(dir / "t.dbf"));
  EXPECT_EQ(std::set<std::string>{"t.dbf"}, testing_support::Names(dir.path()));
}

TEST(RepairTest, AMemoVersionWithoutMemoColumnsNeedsNoMemoFile) {
  // As the inspection, which looks for the memo file only for M columns.
  TempDir dir;
  // The table is cut after its first record, so its count of three is mended to one. No end marker
  // is added, because the file ends at a record boundary.
  WriteFile(dir / "t.dbf", WithByte(Cut(kHeader + kRecord), 0, '\x83'));
  const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kInPlace);
  EXPECT_EQ(repair::kMended, outcome.Status) << outcome.Error;
  EXPECT_EQ(WithByte(Table({kAnn}, false), 0, '\x83'), ReadFile(dir / "t.dbf"));
}

TEST(RepairTest, AmbiguousLayoutsAreRefusedOrReadAsTheHeaderAndTheDescriptorsSay) {
  // A reading fits only where every record's flag is ' ' or '*', the cells
  // check by their types and the records end where the file does. Records
  // read one byte early take the last byte of each record as a flag: where
  // that is a space and the cells are text, only the file's end tells the
  // readings apart, and where both fit the table is refused.
  const std::vector<ColumnLayout> text = {{"NAME", 'C', 10}, {"CITY", 'C', 3}};
  const std::vector<Bytes> text_records = {" Ann       Ro ", "*Bob       Ny ", " Cid       Ba "};
  const std::vector<Bytes> records = {kAnn, kBob, kCid};
  struct Shape {
    const char* name;
    bool text;            // only C columns, whose cells prove nothing
    char terminator;      // the byte in the terminator's place
    bool pad;             // the header length one more, a space after the terminator
    size_t mended_below;  // tails shorter than this are mended, the others refused
  };
  const Shape shapes[] = {
      {"the terminator a space", false, ' ', false, kRecord},
      {"the terminator 0x00", false, '\0', false, kRecord},
      {"the terminator a line feed", false, '\n', false, kRecord},
      {"the terminator a space, text columns", true, ' ', false, kRecord - 1},
      {"a space after the terminator, the header length one more", false, '\r', true, 0},
      {"a space after the terminator, the header length one more, text columns", true, '\r', true, 0},
  };
  for (const Shape& shape : shapes) {
    const std::vector<Bytes>& held = shape.text ? text_records : records;
    const Bytes sound = BuildTable({shape.text ? text : kColumns, held, false});
    for (size_t tail = 0; tail < kRecord; ++tail) {
      const std::string name = std::string(shape.name) + ", a tail of " + std::to_string(tail) + " bytes";
      Bytes table = WithByte(sound, kHeader - 1, shape.terminator) + held[0].substr(0, tail);
      if (shape.pad) table = WithFixed16(table.insert(kHeader, " "), 8, kHeader + 1);
      TempDir dir;
      WriteFile(dir / "t.dbf", table);
      const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kOutput, dir / "m.dbf");
      EXPECT_EQ("", outcome.Error) << name;
      if (tail >= shape.mended_below) {
        EXPECT_EQ(repair::kLeft, outcome.Status) << name;
        ASSERT_FALSE(outcome.Mends.Refusals.empty()) << name;
        EXPECT_EQ("layout", outcome.Mends.Refusals[0].What) << name;
        EXPECT_FALSE(fs::exists(dir / "m.dbf")) << name;
        continue;
      }
      EXPECT_EQ(repair::kMended, outcome.Status) << name;
      // A line feed in the terminator's place, the file's length exact, is
      // the inspection's line-feed-terminator.
      const std::string terminator = shape.terminator == '\n' && tail == 0 ? "line-feed-terminator" : "no-terminator";
      const std::vector<std::string> mends =
          tail == 0 ? std::vector<std::string>{terminator} : std::vector<std::string>{terminator, "stray-bytes"};
      EXPECT_EQ(mends, MendNames(outcome)) << name;
      EXPECT_EQ(BuildTable({shape.text ? text : kColumns, held, tail > 0}), ReadFile(dir / "m.dbf")) << name;
      EXPECT_EQ(held[0].substr(0, tail), fs::exists(dir / "m.dbf.cut") ? ReadFile(dir / "m.dbf.cut") : "") << name;
    }
  }
}

TEST(RepairTest, ACountBelowTheRecordsNamesBothReadingsAndTheirEvidence) {
  // Eve twice, Dan back: a compaction that wrote the count 3 and not the
  // length, or two records appended. Only an option says which.
  const Bytes eve = " Eve        30";
  const Bytes dan = "*Dan        51";
  const Bytes table = Table({kAnn, kCid, eve, dan, eve}, true, 3);
  TempDir dir;
  WriteFile(dir / "t.dbf", table);
  const Outcome refused = Repair(dir / "t.dbf", {}, WriteMode::kInPlace);
  EXPECT_EQ(repair::kLeft, refused.Status);
  ASSERT_EQ(1u, refused.Mends.Refusals.size());
  EXPECT_EQ(
      "the header counts 3 records, the file holds 5 whole ones: records appended after the count was written, or a "
      "compaction's leftovers past its new count (1 of the first 2 records past the count repeats one before it byte "
      "for byte; no end marker where the count ends, one after the last record); --count-from=header keeps 3 and "
      "cuts the rest to the side file, --count-from=file takes all 5",
      refused.Mends.Refusals[0].Reason);
  EXPECT_EQ(table, ReadFile(dir / "t.dbf"));

  const Outcome header =
      Repair(dir / "t.dbf", CountFrom(repair::CountFrom::kHeader), WriteMode::kOutput, dir / "h.dbf");
  EXPECT_EQ(repair::kMended, header.Status) << header.Error;
  EXPECT_EQ(Table({kAnn, kCid, eve}), ReadFile(dir / "h.dbf"));
  EXPECT_EQ(dan + eve + "\x1A", ReadFile(dir / "h.dbf.cut"));
  const Outcome file = Repair(dir / "t.dbf", CountFrom(repair::CountFrom::kFile), WriteMode::kOutput, dir / "f.dbf");
  EXPECT_EQ(repair::kMended, file.Status) << file.Error;
  EXPECT_EQ(Table({kAnn, kCid, eve, dan, eve}), ReadFile(dir / "f.dbf"));
  EXPECT_FALSE(fs::exists(dir / "f.dbf.cut"));
}

TEST(RepairTest, TheLayoutRefusalNamesTheReadingsThatFit) {
  TempDir dir;
  // The file is just the 97 bytes up to the terminator. With no record to measure, the 14 bytes
  // the descriptors add up to and the 9 the header claims fit equally well, and the reason lists
  // both.
  WriteFile(dir / "t.dbf", WithFixed16(Table({}, false), 10, 9));
  const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kDryRun);
  ASSERT_EQ(1u, outcome.Mends.Refusals.size());
  EXPECT_EQ(
      "more than one reading of the header and the descriptors fits the file: 2 columns, records of 14 bytes "
      "from 97; 2 columns, records of 9 bytes from 97",
      outcome.Mends.Refusals[0].Reason);
}

TEST(RepairTest, ATableThatCannotBeReadIsAnOperationalError) {
  TempDir dir;
  // No table was inspected, so the status is the operational one and not kLeft, which stands for a
  // table that was read and has problems remaining.
  const Outcome missing = Repair(dir / "none.dbf", {}, WriteMode::kInPlace);
  EXPECT_EQ(repair::kOperational, missing.Status);
  EXPECT_EQ("missing", missing.Error);
  const Outcome folder = Repair(dir.path(), {}, WriteMode::kInPlace);
  EXPECT_EQ(repair::kOperational, folder.Status);
}

TEST(RepairTest, AWritingRefusalIsAnOperationalError) {
  TempDir dir;
  WriteFile(dir / "t.dbf", Cut(kHeader + kRecord));
  WriteFile(dir / "t.dbf.bak", "taken");
  const Outcome outcome = Repair(dir / "t.dbf", {}, WriteMode::kInPlace);
  EXPECT_EQ(repair::kOperational, outcome.Status);
  // The name in the way, as the system has it.
  EXPECT_EQ(std::string(repair::RefusalText(repair::WriteRefusal::kBackupTaken)) + ": " + (dir / "t.dbf.bak").string(),
            outcome.Error);
  EXPECT_EQ(Cut(kHeader + kRecord), ReadFile(dir / "t.dbf"));
}

// The mended table took the table's place, but another program had just
// written to the table: not "mended", an error that says where its bytes
// are.
TEST(RepairTest, AWriterJustBeforeTheRenameIsAnOperationalError) {
  TempDir dir;
  const Bytes cut = Cut(kHeader + kRecord + 5);
  WriteFile(dir / "t.dbf", cut);
  testing_support::FaultyFileSystem faulty;
  faulty.Before(testing_support::FsCall::kReplace, 1, [&] { WriteFile(dir / "t.dbf", cut + "x"); });
  RepairOptions options;
  options.Mode = WriteMode::kInPlace;
  const Outcome outcome = repair::RepairTable(faulty, dir / "t.dbf", options);
  EXPECT_EQ(repair::kOperational, outcome.Status & (repair::kOperational | repair::kMended)) << outcome.Error;
  EXPECT_NE(std::string::npos, outcome.Error.find("its newest bytes are in " + (dir / "t.dbf.bak").string()))
      << outcome.Error;
  EXPECT_EQ(cut + "x", ReadFile(dir / "t.dbf.bak"));
}

}  // namespace
