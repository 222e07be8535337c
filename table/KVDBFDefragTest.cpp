// Compaction, checked on the file's bytes: which records stay, the count,
// the end marker, the length, and what is left when the platform fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "testing/FaultInjection.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::ColumnLayout;
using testing_support::FaultyEnv;
using testing_support::FileCall;
using testing_support::Fixed32At;
using testing_support::Message;
using testing_support::MessageRecorder;
using testing_support::PutFixed16;
using testing_support::PutFixed32;
using testing_support::ReadFile;
using testing_support::TableLayout;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// Columns adding up to data_length bytes, 255 at most each.
std::vector<ColumnLayout> ColumnsOf(int data_length) {
  std::vector<ColumnLayout> columns;
  for (int i = 0; data_length > 0; ++i) {
    const int width = data_length < 255 ? data_length : 255;
    columns.push_back({"C" + std::to_string(i), 'C', static_cast<uint8_t>(width)});
    data_length -= width;
  }
  return columns;
}

// A record with the given flag whose data tells it apart from the others.
Bytes Record(char flag, size_t index, int data_length) {
  Bytes data = std::to_string(index) + ":";
  while (data.size() < static_cast<size_t>(data_length)) data += static_cast<char>('a' + data.size() % 26);
  data.resize(static_cast<size_t>(data_length));
  return flag + data;
}

// A table with one record per flag.
TableLayout Table(const Bytes& flags, int data_length) {
  TableLayout layout{ColumnsOf(data_length), {}};
  for (size_t i = 0; i < flags.size(); ++i) layout.records.push_back(Record(flags[i], i, data_length));
  return layout;
}

// The same table with only its live records, as compaction should leave it.
Bytes Compacted(TableLayout layout) {
  std::vector<Bytes> live;
  for (const Bytes& r : layout.records) {
    if (r[0] == ' ') live.push_back(r);
  }
  layout.records = live;
  layout.record_count = -1;
  layout.end_marker = true;
  return BuildTable(layout);
}

// Runs Defrag on a fresh copy of bytes; returns the file afterwards.
Bytes Defragged(const Bytes& bytes, int32_t* rows = nullptr) {
  TempDir dir;
  WriteFile(dir / "t.dbf", bytes);
  KVDBF table;
  EXPECT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
  table.Defrag();
  if (rows != nullptr) *rows = table.RowsCount();
  return ReadFile(dir / "t.dbf");
}

TEST(KVDBFDefragTest, KeepsExactlyTheLiveRecordsInOrder) {
  struct Case {
    const char* name;
    Bytes flags;
    Bytes trailing;  // bytes after the end marker
  };
  const Case cases[] = {
      {"no marks", "    ", "bytes after the end marker"},
      {"all marked", "***", ""},
      {"zero flag", Bytes(" \0 ", 3), ""},
      {"mixed", Bytes(" * X\0 *  ", 9), "tail"},
      {"only the first live", " ****", ""},
      {"only the last live", "**** ", ""},
      {"no records", "", "tail"},
  };
  for (const Case& c : cases) {
    const TableLayout layout = Table(c.flags, 15);
    const Bytes expected = Compacted(layout);
    int32_t rows = -1;
    EXPECT_EQ(expected, Defragged(BuildTable(layout) + c.trailing, &rows)) << c.name;
    EXPECT_EQ(Fixed32At(expected, 4), rows) << c.name;
  }
  // With every record gone the file ends right after the header and the
  // end marker.
  const Bytes none = Defragged(BuildTable(Table("***", 15)));
  EXPECT_EQ(65u + 1, none.size());  // one column: HeaderLength 65
  EXPECT_EQ(0, Fixed32At(none, 4));
}

TEST(KVDBFDefragTest, LargeTablesAcrossManyChunks) {
  struct Case {
    const char* name;
    int data_length;
    size_t count;
    bool (*dropped)(size_t);
  };
  const Case cases[] = {
      {"every third dropped", 999, 3000, [](size_t i) { return i % 3 == 1; }},
      {"only the first dropped", 999, 3000, [](size_t i) { return i == 0; }},
      {"only the last dropped", 999, 3000, [](size_t i) { return i == 2999; }},
      {"a run at a chunk edge", 999, 3000, [](size_t i) { return i >= 1040 && i < 1060; }},
      {"widest records", 32766, 70, [](size_t i) { return i % 2 == 0; }},
      {"records of flag only", 0, 3000000, [](size_t i) { return i % 7 == 3; }},
  };
  for (const Case& c : cases) {
    Bytes flags(c.count, ' ');
    for (size_t i = 0; i < c.count; ++i) flags[i] = c.dropped(i) ? '*' : ' ';
    TableLayout layout = Table(flags, c.data_length);
    if (c.data_length == 0) layout.record_length = 1;
    EXPECT_EQ(Compacted(layout), Defragged(BuildTable(layout))) << c.name;
  }
}

TEST(KVDBFDefragTest, CompactsAsFarAsTheFileReaches) {
  // The header claims ten records; the file holds three and the first five
  // data bytes of a fourth, whose missing bytes read as zeros.
  TableLayout layout = Table(" * ", 15);
  layout.records.push_back(Record(' ', 3, 15).substr(0, 6));
  layout.record_count = 10;
  layout.end_marker = false;
  const Bytes bytes = BuildTable(layout);

  TableLayout expected_layout = Table("  ", 15);
  expected_layout.records[1] = Record(' ', 2, 15);
  expected_layout.records.push_back(Record(' ', 3, 15).substr(0, 6) + Bytes(10, '\0'));
  int32_t rows = -1;
  EXPECT_EQ(BuildTable(expected_layout), Defragged(bytes, &rows));
  EXPECT_EQ(3, rows);

  // A record starting exactly at the end of the file is not there at all.
  layout.records.pop_back();
  EXPECT_EQ(Compacted(Table(" * ", 15)), Defragged(BuildTable(layout), &rows));
  EXPECT_EQ(2, rows);

  // A claim of 2 GB over a file of a few hundred bytes.
  layout.record_count = 134217727;
  EXPECT_EQ(Compacted(Table(" * ", 15)), Defragged(BuildTable(layout), &rows));
  EXPECT_EQ(2, rows);
}

// Compaction as the plain two-buffer way does it on the file's bytes: the
// whole record area read (zeros beyond the end of the file), the live
// records copied out, then the count at offset 4, the records at
// HeaderLength, the end marker and the new length, in that order.
Bytes TwoBufferResult(Bytes file) {
  const int64_t count = Fixed32At(file, 4);
  const int64_t first = testing_support::Fixed16At(file, 8);
  const int64_t length = testing_support::Fixed16At(file, 10);
  Bytes area(static_cast<size_t>(count * length), '\0');
  for (size_t i = 0; i < area.size() && first + i < file.size(); ++i) area[i] = file[static_cast<size_t>(first) + i];
  Bytes live;
  for (size_t i = 0; i < area.size(); i += static_cast<size_t>(length)) {
    if (area[i] == ' ') live += area.substr(i, static_cast<size_t>(length));
  }
  const auto put = [&file](size_t at, const Bytes& bytes) {
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
  };
  PutFixed32(file, 4, static_cast<int32_t>(live.size() / static_cast<size_t>(length)));
  put(static_cast<size_t>(first), live);
  put(static_cast<size_t>(first) + live.size(), "\x1A");
  file.resize(static_cast<size_t>(first) + live.size() + 1);
  return file;
}

TEST(KVDBFDefragTest, SameBytesAsTheTwoBufferWayOnOddLayouts) {
  // Records of 3 bytes laid over the header and descriptor itself, some of
  // them made live; where HeaderLength is below 8 the moved records cover
  // part of the count field.
  for (int first : {0, 1, 2, 3, 4, 5, 6, 7, 9, 12}) {
    TableLayout layout = Table("", 15);
    layout.header_length = static_cast<int16_t>(first);
    layout.record_length = 3;
    layout.record_count = 20;
    Bytes bytes = BuildTable(layout);
    for (size_t at = static_cast<size_t>(first); at < static_cast<size_t>(first) + 60; at += 3) {
      if ((at < 4 || at >= 12) && at % 2 == 0) bytes[at] = ' ';
    }
    EXPECT_EQ(TwoBufferResult(bytes), Defragged(bytes)) << first;
  }
  // And where the file ends inside the record area, with records dropped
  // before the cut and without.
  for (const Bytes& flags : {Bytes(" * \0  *", 7), Bytes("       ")}) {
    TableLayout layout = Table(flags, 15);
    layout.record_count = 12;
    const Bytes bytes = BuildTable(layout);
    for (size_t cut : {bytes.size() - 1, bytes.size() - 7, bytes.size() - 16, bytes.size() - 17, size_t{70}}) {
      EXPECT_EQ(TwoBufferResult(bytes.substr(0, cut)), Defragged(bytes.substr(0, cut))) << flags.size() << cut;
    }
  }
  // A record cut short in a later chunk than the first: its missing bytes
  // read as zeros there too, whatever an earlier chunk held at that place.
  Bytes flags(3000, ' ');
  for (size_t i = 0; i < flags.size(); i += 3) flags[i] = '*';
  const Bytes large = BuildTable(Table(flags, 999));
  const Bytes cut = large.substr(0, large.size() - 500);
  EXPECT_EQ(TwoBufferResult(cut), Defragged(cut));
}

TEST(KVDBFDefragTest, RefusesImpossibleRecordAreasBeforeWriting) {
  struct Case {
    const char* name;
    int32_t record_count;
    int16_t record_length;
    bool overflow;  // std::overflow_error, else std::invalid_argument
  };
  const Case cases[] = {
      {"area of 2^31 bytes", 134217728, 16, true}, {"area of 32767 * 2^31 - 1 bytes", 2147483647, 32767, true},
      {"negative count", -1, 16, false},           {"negative count and length", -1, -16, false},
      {"zero record length", 3, 0, false},         {"zero record length, no records", 0, 0, false},
      {"negative record length", 3, -16, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Bytes bytes = BuildTable(Table(" * ", 15));
    PutFixed32(bytes, 4, c.record_count);
    PutFixed16(bytes, 10, c.record_length);
    WriteFile(dir / "t.dbf", bytes);
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf"))) << c.name;
    if (c.overflow) {
      EXPECT_THROW(table.Defrag(), std::overflow_error) << c.name;
    } else {
      EXPECT_THROW(table.Defrag(), std::invalid_argument) << c.name;
    }
    EXPECT_EQ(c.record_count, table.RowsCount()) << c.name;
    EXPECT_EQ(bytes, ReadFile(dir / "t.dbf")) << c.name;
  }
}

TEST(KVDBFDefragTest, ShorteningFailureShowsTheMessageAndKeepsTheLength) {
  const TableLayout layout = Table(" * * ", 15);
  const Bytes original = BuildTable(layout) + "tail";
  const Bytes compacted = Compacted(layout);
  // The file system cannot shorten files.
  FaultyEnv files;
  files.Inject({.call = FileCall::kTruncate, .n = 1, .lasting = true});
  MessageRecorder recorder;
  int32_t rows = -1;
  const Bytes after = Defragged(original, &rows);
  const std::vector<Message> expected{{L"KVDBF", L"Cannot set EOF\rCreateFile failed!"}};
  EXPECT_EQ(expected, recorder.messages());
  EXPECT_EQ(compacted + original.substr(compacted.size()), after);
  EXPECT_EQ(3, rows);
}

TEST(KVDBFDefragTest, AFailedWriteLosesNoLiveRecord) {
  // Three chunks of records; the first record is dropped, so every chunk
  // moves.
  Bytes flags(3000, ' ');
  for (size_t i = 0; i < flags.size(); i += 7) flags[i] = '*';
  const TableLayout layout = Table(flags, 999);
  const Bytes original = BuildTable(layout);
  const size_t header = 32 * 4 + 33, length = 1000;  // four columns

  bool succeeded = false;
  for (int failing = 1; !succeeded && failing < 20; ++failing) {
    FaultyEnv files;
    files.Inject({FileCall::kWrite, failing});
    MessageRecorder recorder;
    TempDir dir;
    WriteFile(dir / "t.dbf", original);
    KVDBF table;
    ASSERT_TRUE(table.OpenDBF(Wide(dir / "t.dbf")));
    try {
      table.Defrag();
      succeeded = true;
    } catch (const std::system_error&) {
    }
    const Bytes after = ReadFile(dir / "t.dbf");
    if (succeeded) {
      EXPECT_EQ(Compacted(layout), after);
      EXPECT_GT(failing, 3) << "fewer writes than chunks";
      continue;
    }
    // Each live record is at its new place or still at its old one, and
    // the count on disk never claims more than is in place.
    const int32_t claimed = Fixed32At(after, 4);
    EXPECT_EQ(claimed, table.RowsCount()) << failing;
    size_t live = 0;
    for (size_t i = 0; i < layout.records.size(); ++i) {
      if (layout.records[i][0] != ' ') continue;
      const bool moved = after.compare(header + live * length, length, layout.records[i]) == 0;
      const bool kept = claimed == 3000 && after.compare(header + i * length, length, layout.records[i]) == 0;
      EXPECT_TRUE(moved || kept) << "write " << failing << ", record " << i;
      ++live;
    }
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
