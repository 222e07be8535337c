// The diagnosis of each damaged table, in both reports, in process.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <utility>

#include "diagnosis/Findings.h"
#include "diagnosis/Inspect.h"
#include "diagnosis/Parts.h"
#include "diagnosis/ReportJson.h"
#include "diagnosis/ReportText.h"
#include "testing/FaultInjection.h"
#include "testing/InspectFixtures.h"
#include "testing/JsonTree.h"
#include "testing/TestSupport.h"

namespace {

using nlohmann::json;
using testing_support::Bytes;
using testing_support::InspectCase;
using testing_support::TempDir;

// Expects every field of expected in actual with the same value; arrays
// must have the same length.
void ExpectFields(const json& expected, const json& actual, const std::string& where) {
  if (expected.is_object()) {
    ASSERT_TRUE(actual.is_object()) << where;
    for (const auto& [key, value] : expected.items()) {
      ASSERT_TRUE(actual.contains(key)) << where << "." << key;
      ExpectFields(value, actual[key], where + "." + key);
    }
  } else if (expected.is_array()) {
    ASSERT_TRUE(actual.is_array()) << where;
    ASSERT_EQ(expected.size(), actual.size()) << where << ": " << actual.dump();
    for (size_t i = 0; i < expected.size(); ++i)
      ExpectFields(expected[i], actual[i], where + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_EQ(expected, actual) << where;
  }
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

// The path as the text report shows it: a backslash doubled.
std::string ShownPath(const std::filesystem::path& path) {
  std::string shown;
  for (const char c : Utf8Path(path)) {
    if (c == '\\') shown += c;
    shown += c;
  }
  return shown;
}

TEST(InspectTest, EachFindingInBothReports) {
  for (const InspectCase& c : testing_support::InspectCases()) {
    TempDir dir;
    const std::filesystem::path path = PlaceCase(c, dir.path());
    const inspect::TableReport report = inspect::InspectTable(path);
    EXPECT_EQ(c.status, inspect::Status(report)) << c.name;

    const std::string line = inspect::JsonReport(Utf8Path(path), report);
    ASSERT_EQ('\n', line.back()) << c.name;
    EXPECT_EQ(line.size() - 1, line.find('\n')) << c.name << ": one line";
    // The bytes the library writes for the same values.
    testing_support::JsonTree tree;
    inspect::PutJsonReport(tree, Utf8Path(path), report);
    EXPECT_EQ(tree.Dump() + "\n", line) << c.name;
    const json actual = json::parse(line);
    EXPECT_EQ(Utf8Path(path), actual["path"]) << c.name;
    EXPECT_EQ(c.status, actual["status"]) << c.name;
    EXPECT_EQ(c.header, actual.contains("version")) << c.name;
    EXPECT_EQ(c.header, actual.contains("columns")) << c.name;
    ExpectFields(json::parse(c.json), actual, c.name);

    const std::vector<std::string> lines = LinesOf(inspect::TextReport(Utf8Path(path), report));
    ASSERT_GE(lines.size(), 2u) << c.name;
    EXPECT_EQ(ShownPath(path), lines.front()) << c.name;
    EXPECT_EQ("", lines.back()) << c.name;
    for (const std::string& expected : c.lines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
          << c.name << ": no line \"" << expected << "\"";
    }
    // A table that is not sound has its problems marked, a sound one none.
    const bool marked =
        std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("! "); });
    EXPECT_EQ(c.status != 0, marked) << c.name;
    // Notes are marked apart, and only where there are some.
    const bool noted =
        std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("- "); });
    EXPECT_EQ(c.header && !actual["notes"].empty(), noted) << c.name;
    EXPECT_EQ(c.header, actual.contains("notes")) << c.name;
  }
}

TEST(InspectTest, TablesLargerThanOnePieceAreReadWhole) {
  // Records of 100 bytes over several pieces of 1 MiB: a piece ends inside
  // a record.
  struct Case {
    const char* name;
    int records;
    int deleted_every;
    int odd_at;  // from 1
  };
  const Case cases[] = {
      {"two and a half pieces", 26000, 7, 20972},
      {"an odd flag in the last record", 11000, 3, 11000},
  };
  for (const Case& c : cases) {
    testing_support::TableLayout layout{{{"TEXT", 'C', 99}}, {}};
    int64_t deleted = 0;
    for (int r = 1; r <= c.records; ++r) {
      const char flag = r == c.odd_at ? '?' : r % c.deleted_every == 0 ? '*' : ' ';
      deleted += flag == '*';
      layout.records.push_back(flag + std::string(99, 'a'));
    }
    TempDir dir;
    testing_support::WriteFile(dir / "big.dbf", testing_support::BuildTable(layout));
    const inspect::TableReport report = inspect::InspectTable(dir / "big.dbf");
    EXPECT_EQ(c.records, report.RecordsHeld) << c.name;
    EXPECT_EQ(deleted, report.Deleted) << c.name;
    EXPECT_EQ(1, report.OddFlags) << c.name;
    EXPECT_EQ(c.odd_at, report.FirstOddFlag) << c.name;
    EXPECT_EQ(inspect::EndMarker::kPresent, report.Marker) << c.name;
    EXPECT_EQ(1, inspect::Status(report)) << c.name;
  }
}

TEST(InspectTest, ABigTableReadOnSeveralThreadsGivesTheReportOfOne) {
  // Four parts of about 4.5 MB: what each part finds first and counts is
  // put together in the order of the records.
  constexpr int kRecords = 180000;
  const int64_t quarter = kRecords / 4;
  ASSERT_EQ(4u, inspect::PartsFor(kRecords, 100, 4));
  testing_support::TableLayout layout{{{"NAME", 'C', 80}, {"PRICE", 'N', 10, 2}, {"BORN", 'D', 8}, {"OK", 'L', 1}}, {}};
  const std::string sound = std::string(80, 'n') + "     12.50" + "19991231" + "T";
  for (int r = 1; r <= kRecords; ++r) layout.records.push_back((r % 7 == 0 ? '*' : ' ') + sound);
  const auto set = [&](int record, size_t at, const std::string& bytes) {
    layout.records[static_cast<size_t>(record - 1)].replace(at, bytes.size(), bytes);
  };
  // Bad numbers in every part, one more than the samples kept; none of
  // the records changed below is one of the deleted.
  const int bad[] = {10, static_cast<int>(quarter) + 5, static_cast<int>(2 * quarter) + 5,
                     static_cast<int>(3 * quarter) + 5};
  for (const int r : bad) set(r, 81, "   12x50  ");
  // Left-aligned numbers and odd flags only after the first part, the
  // first flag 0x1A after the first odd flag.
  set(static_cast<int>(2 * quarter) + 9, 81, "12.50     ");
  set(static_cast<int>(quarter) + 100, 0, "?");
  set(static_cast<int>(2 * quarter) + 100, 0, "\x1A");
  set(static_cast<int>(3 * quarter) + 101, 0, "?");
  const Bytes bytes = testing_support::BuildTable(layout);
  TempDir dir;
  testing_support::WriteFile(dir / "big.dbf", bytes);

  std::string one_thread;
  for (const unsigned threads : {1u, 4u, 16u}) {
    const std::unique_ptr<platform::File> file =
        platform::CurrentEnv().Open(testing_support::Wide(dir / "big.dbf"), platform::OpenMode::kReadOnly);
    inspect::TableReport report;
    inspect::InspectFile(*file, bytes.size(), report, {}, threads);
    EXPECT_EQ(kRecords, report.RecordsHeld) << threads;
    EXPECT_EQ(kRecords / 7, report.Deleted) << threads;
    EXPECT_EQ(3, report.OddFlags) << threads;
    EXPECT_EQ(quarter + 100, report.FirstOddFlag) << threads;
    EXPECT_EQ(2 * quarter + 100, report.FirstMarkerFlag) << threads;
    const inspect::CellTally& price = report.Columns[1].Cells;
    EXPECT_EQ(4, price.Bad) << threads;
    ASSERT_EQ(3u, price.FirstBad.size()) << threads;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bad[i], price.FirstBad[i].Record) << threads;
    EXPECT_EQ(1, price.LeftAligned) << threads;
    const std::string line = inspect::JsonReport("big.dbf", report);
    if (threads == 1) one_thread = line;
    EXPECT_EQ(one_thread, line) << threads;
  }
}

// A file whose reads find no memory where short_at(offset, count) says
// so, as a buffer that cannot be had would.
class ShortOfMemory final : public platform::File {
 public:
  ShortOfMemory(std::unique_ptr<platform::File> file, std::function<bool(uint64_t, size_t)> short_at)
      : file_(std::move(file)), short_at_(std::move(short_at)) {}

  size_t ReadAt(uint64_t offset, char* data, size_t count) override {
    if (short_at_(offset, count)) throw std::bad_alloc();
    return file_->ReadAt(offset, data, count);
  }
  void WriteAt(uint64_t offset, const char* data, size_t count) override { file_->WriteAt(offset, data, count); }
  uint64_t Length() override { return file_->Length(); }
  void Truncate(uint64_t length) override { file_->Truncate(length); }
  void Close() override { file_->Close(); }

 private:
  std::unique_ptr<platform::File> file_;
  std::function<bool(uint64_t, size_t)> short_at_;
};

// Memory short for the records on several threads: one thread reads them
// all, and the report is the same. Short even for that: the verdict and
// everything but the records stand, and the report says what is missing.
TEST(InspectTest, MemoryThatRunsShortForTheRecords) {
  testing_support::TableLayout layout{{{"NAME", 'C', 89}, {"PRICE", 'N', 10, 2}}, {}};
  for (int r = 1; r <= 90000; ++r)
    layout.records.push_back((r % 9 == 0 ? "*" : " ") + std::string(89, 'n') + "   12x50  ");
  const Bytes bytes = testing_support::BuildTable(layout);
  TempDir dir;
  testing_support::WriteFile(dir / "big.dbf", bytes);
  const auto inspect_with = [&](unsigned threads, std::function<bool(uint64_t, size_t)> short_at) {
    ShortOfMemory file(
        platform::CurrentEnv().Open(testing_support::Wide(dir / "big.dbf"), platform::OpenMode::kReadOnly),
        std::move(short_at));
    inspect::TableReport report;
    inspect::InspectFile(file, bytes.size(), report, {}, threads);
    return report;
  };
  const std::string whole = inspect::JsonReport("big.dbf", inspect_with(1, [](uint64_t, size_t) { return false; }));
  const std::thread::id caller = std::this_thread::get_id();
  ASSERT_EQ(2u, inspect::PartsFor(90000, 100, 4));
  const inspect::TableReport helped =
      inspect_with(4, [caller](uint64_t, size_t) { return std::this_thread::get_id() != caller; });
  EXPECT_EQ(whole, inspect::JsonReport("big.dbf", helped)) << "read again on one thread";

  // The first read takes the header and the first MiB of records; later
  // only a few bytes can be had at a time.
  const inspect::TableReport starved =
      inspect_with(4, [](uint64_t offset, size_t count) { return offset > 0 && count > 4096; });
  EXPECT_EQ(inspect::Refusal::kNone, starved.Refused);
  EXPECT_EQ(inspect::CellsSkipped::kOutOfMemory, starved.Cells);
  EXPECT_EQ(1, inspect::Status(starved));
  EXPECT_EQ(std::vector<std::string_view>{"out-of-memory"}, inspect::TableWarnings(starved));
  const json actual = json::parse(inspect::JsonReport("big.dbf", starved));
  ExpectFields(json::parse(R"({"opens": true, "warnings": ["out-of-memory"],
                               "records": {"header": 90000, "file": 90000, "deleted": null, "odd_flags": null},
                               "cells": {"checked": false, "not_checked_because": "out-of-memory"},
                               "columns": [{"cells": {"checked": false, "bad": 0}}, {"cells": {"bad": 0}}]})"),
               actual, "starved");
  const std::vector<std::string> lines = LinesOf(inspect::TextReport("big.dbf", starved));
  for (const std::string expected :
       {"  zentrova: 1", "  deleted records: unknown: out of memory", "! cells: not checked: out of memory"}) {
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), expected)) << expected;
  }
}

// A bad sector among the records: the checker reads only the header and
// the descriptors, so the verdict stands, and the report gives what was
// read before the read that failed, and where it failed.
TEST(InspectTest, AReadErrorInTheRecords) {
  testing_support::TableLayout layout{{{"NAME", 'C', 99}}, {}};
  for (int r = 1; r <= 30000; ++r) layout.records.push_back((r % 7 == 0 ? "*" : " ") + std::string(99, 'n'));
  TempDir dir;
  testing_support::WriteFile(dir / "t.dbf", testing_support::BuildTable(layout));
  testing_support::FaultyEnv faults;
  // The first read takes the header and the descriptors, the second the
  // byte after the records, the third the first MiB of records; the reads
  // after it fail.
  faults.Inject({testing_support::FileCall::kRead, 4, 0, true});
  const inspect::TableReport report = inspect::InspectTable(dir / "t.dbf");
  ASSERT_TRUE(faults.Failed());
  const int64_t read = (int64_t{1} << 20) / 100;  // whole records in the first MiB
  EXPECT_EQ(inspect::Refusal::kNone, report.Refused);
  EXPECT_EQ(65 + read * 100, report.ReadErrorAt);
  EXPECT_EQ(read / 7, report.Deleted);
  EXPECT_EQ(30000, report.RecordsHeld);
  EXPECT_EQ(1, inspect::Status(report));
  EXPECT_EQ(std::vector<std::string_view>{"read-error"}, inspect::TableWarnings(report));
  const std::string detail = std::make_error_code(std::errc::io_error).message();
  const json actual = json::parse(inspect::JsonReport("t.dbf", report));
  ExpectFields(
      json::parse(R"({"opens": true, "records": {"file": 30000, "deleted": 1497}, "cells": {"checked": true}})"),
      actual, "read error");
  EXPECT_EQ((json{{"offset", 65 + read * 100}, {"detail", detail}}), actual["read_error"]);
  const std::vector<std::string> lines = LinesOf(inspect::TextReport("t.dbf", report));
  for (const std::string& expected :
       {std::string("  zentrova: 1"), std::string("  deleted records: 1497 before the read error"),
        "! read error at " + std::to_string(65 + read * 100) + ": " + detail +
            "; the records from there on are not read",
        std::string("  cells: checked before the read error")}) {
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), expected)) << expected;
  }
}

// Hands out the files it opens with a change made to the file at path
// after the first read of it.
class ChangingEnv final : public platform::EnvWrapper {
 public:
  explicit ChangingEnv(std::function<void()> change) : change_(std::move(change)) {}

  std::unique_ptr<platform::File> Open(const std::wstring& path, platform::OpenMode mode) override {
    return std::make_unique<ChangedFile>(Target().Open(path, mode), *this);
  }

 private:
  class ChangedFile final : public platform::File {
   public:
    ChangedFile(std::unique_ptr<platform::File> file, ChangingEnv& env) : file_(std::move(file)), env_(env) {}
    size_t ReadAt(uint64_t offset, char* data, size_t count) override {
      const size_t got = file_->ReadAt(offset, data, count);
      if (const std::function<void()> change = std::exchange(env_.change_, nullptr)) change();
      return got;
    }
    void WriteAt(uint64_t offset, const char* data, size_t count) override { file_->WriteAt(offset, data, count); }
    uint64_t Length() override { return file_->Length(); }
    platform::FileFacts Facts() override { return file_->Facts(); }
    void Truncate(uint64_t length) override { file_->Truncate(length); }
    void Close() override { file_->Close(); }

   private:
    std::unique_ptr<platform::File> file_;
    ChangingEnv& env_;
  };

  std::function<void()> change_;  // empty once made
};

// A file that changes while it is read has no figures: they would be of
// no one version of it.
TEST(InspectTest, AFileThatChangesWhileItIsRead) {
  testing_support::TableLayout layout{{{"NAME", 'C', 99}}, {}};
  for (int r = 1; r <= 30000; ++r) layout.records.push_back(" " + std::string(99, 'n'));
  const Bytes bytes = testing_support::BuildTable(layout);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> change;  // made after the first read
    bool changed;
  };
  const Case cases[] = {
      {"unchanged", [](const std::filesystem::path&) {}, false},
      {"cut short", [](const std::filesystem::path& path) { std::filesystem::resize_file(path, 2000000); }, true},
      {"grown", [](const std::filesystem::path& path) { std::filesystem::resize_file(path, 4000000); }, true},
      {"rewritten in place",
       [&](const std::filesystem::path& path) {
         // Past the system's clock tick, so that the change time moves.
         std::this_thread::sleep_for(std::chrono::milliseconds(50));
         testing_support::WriteFile(path, bytes);
       },
       true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path path = dir / "t.dbf";
    testing_support::WriteFile(path, bytes);
    inspect::TableReport report;
    {
      ChangingEnv env([&] { c.change(path); });
      report = inspect::InspectTable(path);
    }
    EXPECT_EQ(c.changed, report.Changed) << c.name;
    EXPECT_EQ(inspect::Refusal::kNone, report.Refused) << c.name;
    EXPECT_EQ(c.changed ? 2 : 0, inspect::Status(report)) << c.name;
    if (!c.changed) continue;
    EXPECT_FALSE(report.HeaderRead) << c.name;
    const json actual = json::parse(inspect::JsonReport("t.dbf", report));
    EXPECT_EQ(json::array({"changed"}), actual["warnings"]) << c.name;
    EXPECT_FALSE(actual.contains("length")) << c.name;
    EXPECT_EQ("t.dbf\n  zentrova: 1\n! the file changed while it was read\n\n", inspect::TextReport("t.dbf", report))
        << c.name;
  }
}

TEST(InspectTest, AMemoFileThatCannotBeReadIsAProblem) {
  // The third open: the table for reading, for reading and writing, then
  // the memo file.
  TempDir dir;
  Bytes table = testing_support::BuildTable({{{"NOTE", 'M', 10}}, {"          1"}});
  table[0] = '\x83';
  testing_support::WriteFile(dir / "t.dbf", table);
  Bytes memo(1024, '\0');
  testing_support::PutFixed32(memo, 0, 2);
  testing_support::WriteFile(dir / "t.DBT", memo);
  testing_support::FaultyEnv faults;
  faults.Inject({testing_support::FileCall::kOpen, 3});
  const inspect::TableReport report = inspect::InspectTable(dir / "t.dbf");
  ASSERT_TRUE(faults.Failed());
  EXPECT_EQ(1, inspect::Status(report));
  EXPECT_EQ(std::vector<std::string_view>{"memo-unreadable"}, inspect::TableWarnings(report));
  const json actual = json::parse(inspect::JsonReport("t.dbf", report));
  EXPECT_EQ("unreadable", actual["memo"]["state"]);
  // The system's words only: the name is said once, before them.
  const std::string detail = std::make_error_code(std::errc::io_error).message();
  EXPECT_EQ(detail, actual["memo"]["detail"]);
  // The cells are checked all the same, the block numbers against nothing.
  EXPECT_EQ(0, actual["columns"][0]["cells"]["outside_memo"]);
  // Windows finds the file by the name asked for first, whatever its case.
  std::string text = inspect::TextReport("t.dbf", report);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  std::string shown = "\n! memo file: unreadable: t.dbt: " + detail + "\n";
  std::transform(shown.begin(), shown.end(), shown.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  EXPECT_NE(std::string::npos, text.find(shown)) << text;
}

TEST(InspectTest, NamesAreEscapedUnambiguously) {
  struct Case {
    const char* name;
    std::string path;
    std::string shown;
  };
  const Case cases[] = {
      {"a line forged by a newline", "evil\n  zentrova: 1\nx.dbf", "evil\\x0A  zentrova: 1\\x0Ax.dbf"},
      {"the four characters \\x0A", "a\\x0A.dbf", "a\\\\x0A.dbf"},
      {"a backslash", "C:\\t.dbf", "C:\\\\t.dbf"},
      {"the C1 control byte 0x9B alone", "a\x9B[2J.dbf", "a\\x9B[2J.dbf"},
      {"the C1 control character U+009B", "a\xC2\x9B[2J.dbf", "a\\xC2\\x9B[2J.dbf"},
      {"DEL and ESC", "a\x7F\x1B.dbf", "a\\x7F\\x1B.dbf"},
      {"bytes that are not UTF-8", "a\xFF\xC0\xAF\xED\xA0\x80\xE2\x82.dbf",
       "a\\xFF\\xC0\\xAF\\xED\\xA0\\x80\\xE2\\x82.dbf"},
      {"a zero-width space", "a\xE2\x80\x8B.dbf", "a\\u{200B}.dbf"},
      {"a byte order mark",
       "\xEF\xBB\xBF"
       "a.dbf",
       "\\u{FEFF}a.dbf"},
      {"the line and paragraph separators", "a\xE2\x80\xA8\xE2\x80\xA9.dbf", "a\\u{2028}\\u{2029}.dbf"},
      {"a right-to-left override",
       "a\xE2\x80\xAE"
       "fdb.exe",
       "a\\u{202E}fdb.exe"},
      {"a soft hyphen and a tag", "a\xC2\xAD\xF3\xA0\x80\x81.dbf", "a\\u{AD}\\u{E0001}.dbf"},
      {"the six characters \\u{200B}", "a\\u{200B}.dbf", "a\\\\u{200B}.dbf"},
      {"letters of other scripts pass", "\xD0\x98\xD0\x9C\xD0\xAF \xE8\xA1\xA8 \xF0\x9F\x98\x80 \xC2\xA0.dbf",
       "\xD0\x98\xD0\x9C\xD0\xAF \xE8\xA1\xA8 \xF0\x9F\x98\x80 \xC2\xA0.dbf"},
  };
  inspect::TableReport unreadable;
  unreadable.Refused = inspect::Refusal::kUnreadable;
  unreadable.Detail = "Permission denied";
  for (const Case& c : cases) {
    const std::string report = inspect::TextReport(c.path, unreadable);
    EXPECT_EQ(c.shown + "\n! zentrova: 0 (unreadable: Permission denied)\n\n", report) << c.name;
  }
  // Different names never show alike.
  EXPECT_NE(inspect::TextReport(cases[0].path, unreadable),
            inspect::TextReport("evil\\x0A  zentrova: 1\\x0Ax.dbf", unreadable));
}

// In JSON a name that is not UTF-8 keeps its bytes beside the readable
// form, which shows U+FFFD for each byte that is not UTF-8: two such names
// stay apart, and a name that is UTF-8 needs no second form.
TEST(InspectTest, NamesThatAreNotUtf8KeepTheirBytesInJson) {
  struct Case {
    std::string path;
    std::string shown;  // "path"
    const char* bytes;  // "path_bytes", or nullptr where there is none
  };
  const Case cases[] = {
      {"n\xFF.dbf", "n\xEF\xBF\xBD.dbf", "n\\xFF.dbf"},
      {"n\xFE.dbf", "n\xEF\xBF\xBD.dbf", "n\\xFE.dbf"},
      {"a\xC3(\\\".dbf", "a\xEF\xBF\xBD(\\\".dbf", "a\\xC3(\\x5C\\x22.dbf"},
      {"\xD0\x98\xD0\x9C\xD0\xAF.dbf", "\xD0\x98\xD0\x9C\xD0\xAF.dbf", nullptr},
  };
  inspect::TableReport unreadable;
  unreadable.Refused = inspect::Refusal::kUnreadable;
  for (const Case& c : cases) {
    const json report = json::parse(inspect::JsonReport(c.path, unreadable));
    EXPECT_EQ(c.shown, report["path"]) << c.path;
    if (c.bytes == nullptr) {
      EXPECT_FALSE(report.contains("path_bytes")) << c.path;
    } else {
      EXPECT_EQ(c.bytes, report.value("path_bytes", std::string())) << c.path;
    }
  }
}

}  // namespace

// Each count in the text report agrees with the word it counts.
TEST(InspectTest, CountsAgreeWithTheirWords) {
  struct Case {
    int64_t count;
    const char* length;
    const char* odd_flags;
    const char* after_marker;
  };
  const Case cases[] = {
      {0, "  length: 0 bytes\n", "", "where many readers stop: 0 records after it\n"},
      {1, "  length: 1 byte\n", "! odd flags: 1 record, the first is record 1\n",
       "where many readers stop: 1 record after it\n"},
      {2, "  length: 2 bytes\n", "! odd flags: 2 records, the first is record 1\n",
       "where many readers stop: 2 records after it\n"},
  };
  for (const Case& c : cases) {
    inspect::TableReport report;
    report.HeaderRead = true;
    report.FileLength = c.count;
    report.OddFlags = c.count;
    report.FirstOddFlag = 1;
    report.FirstMarkerFlag = 1;
    report.RecordsHeld = 1 + c.count;
    const std::string text = inspect::TextReport("t.dbf", report);
    for (const char* line : {c.length, c.odd_flags, c.after_marker}) {
      EXPECT_NE(std::string::npos, text.find(line)) << c.count << ": " << line << "\n" << text;
    }
    EXPECT_EQ(c.count > 0, text.find("odd flags") != std::string::npos) << text;
  }
  EXPECT_EQ("0 bytes", inspect::CountText(0, "byte"));
  EXPECT_EQ("1 byte", inspect::CountText(1, "byte"));
  EXPECT_EQ("2 bytes", inspect::CountText(2, "byte"));
}
