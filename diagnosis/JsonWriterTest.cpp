// The JSON writer against nlohmann::json's dump of the same values: every
// string of one and two bytes, the bytes around each kind of UTF-8
// sequence, numbers at their limits, and whole reports.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "diagnosis/Inspect.h"
#include "diagnosis/JsonWriter.h"
#include "diagnosis/ReportJson.h"
#include "testing/JsonTree.h"

namespace {

using nlohmann::json;
using testing_support::JsonTree;

std::string Written(const std::string& text) {
  inspect::JsonWriter writer;
  writer.String(text);
  return writer.Take();
}

std::string Dumped(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

// Escapes shown as hex, for messages about bytes that are not text.
std::string Hex(const std::string& bytes) {
  std::string hex;
  for (const char c : bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    hex += {kDigits[static_cast<uint8_t>(c) >> 4], kDigits[static_cast<uint8_t>(c) & 0xF], ' '};
  }
  return hex;
}

TEST(JsonWriterTest, EveryStringOfOneAndTwoBytes) {
  for (int a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(Dumped(one), Written(one)) << Hex(one);
    for (int b = 0; b < 256; ++b) {
      const std::string two = {static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(Dumped(two), Written(two)) << Hex(two);
    }
  }
}

TEST(JsonWriterTest, EverySequenceAfterEachKindOfFirstByte) {
  // One first byte of each range whose second byte is bounded differently,
  // followed by every pair of bytes, between text and before the end.
  for (const int first : {0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4}) {
    for (int b = 0x70; b < 0x100; ++b) {
      for (int c = 0x70; c < 0x100; ++c) {
        const std::string bytes = {static_cast<char>(first), static_cast<char>(b), static_cast<char>(c)};
        for (const std::string& text : {bytes, "a" + bytes + "\x80" + "b", bytes + "\x9F\xBF"}) {
          ASSERT_EQ(Dumped(text), Written(text)) << Hex(text);
        }
      }
    }
  }
}

TEST(JsonWriterTest, NamedCasesAndRandomBytes) {
  const std::string cases[] = {
      "",
      "plain words",
      "quote \" backslash \\ slash / tab \t newline \n return \r feed \f back \b",
      std::string("zero \0 and \x01\x1F\x7F", 14),
      "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2",  // Cyrillic
      "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
      "\xC0\x80 \xC1\xBF \xE0\x80\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xF5\x80 \xFF",
      "cut short \xE2\x82",
      "\xE2\x82\xE2\x82\xAC\xF0\x9F\x98",
  };
  for (const std::string& text : cases) EXPECT_EQ(Dumped(text), Written(text)) << Hex(text);

  // Text that is mostly UTF-8 with bytes of other code pages among it.
  std::mt19937 random(31);
  std::uniform_int_distribution<int> length(0, 24), byte(0, 255), kind(0, 3);
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    for (int i = length(random); i > 0; --i) {
      const int k = kind(random);
      text += static_cast<char>(k == 0   ? byte(random)
                                : k == 1 ? 0x80 + byte(random) % 0x40
                                         : 0x20 + byte(random) % 0x60);
    }
    ASSERT_EQ(Dumped(text), Written(text)) << Hex(text);
  }
}

TEST(JsonWriterTest, NumbersAndNestingAsTheLibraryWritesThem) {
  JsonTree tree;
  inspect::JsonWriter writer;
  for (inspect::JsonOut* out : {static_cast<inspect::JsonOut*>(&tree), static_cast<inspect::JsonOut*>(&writer)}) {
    out->BeginObject();
    out->Key("a_empty_array");
    out->BeginArray();
    out->EndArray();
    out->Key("b_empty_object");
    out->BeginObject();
    out->EndObject();
    out->Key("c_integers");
    out->BeginArray();
    out->Number(std::numeric_limits<int64_t>::min());
    out->Number(int64_t{-1});
    out->Number(0);
    out->Number(std::numeric_limits<int64_t>::max());
    out->Number(std::numeric_limits<uint64_t>::max());
    out->Number(uint8_t{255});
    out->Number(int16_t{-32768});
    out->EndArray();
    out->Key("d_reals");
    out->BeginArray();
    for (const double value :
         {0.0, -0.0, 1.0, 0.37, 12.5, -3.25, 100.0, 1e-5, 1e20, 123456789.01, 5e-324,
          std::numeric_limits<double>::max(), std::nan(""), std::numeric_limits<double>::infinity()}) {
      out->Real(value);
    }
    out->EndArray();
    out->Key("e_nested");
    out->BeginArray();
    out->BeginObject();
    out->Key("x");
    out->Bool(true);
    out->Key("y");
    out->Null();
    out->EndObject();
    out->BeginArray();
    out->Bool(false);
    out->String("");
    out->EndArray();
    out->EndArray();
    out->EndObject();
  }
  EXPECT_EQ(tree.Dump(), writer.Take());
}

TEST(JsonWriterTest, WritesAfterTheBufferItIsGivenAndGrowsPastItsRoom) {
  // Text that outgrows the room many times over in one value, escapes
  // taking six bytes a byte, and a buffer given back after Take.
  const std::string long_text = std::string(70000, '\x01') + std::string(50000, '\xFF') + "\xE2\x82\xAC end";
  std::string buffer = "before ";
  buffer.reserve(4096);
  for (int round = 0; round < 3; ++round) {
    inspect::JsonWriter writer(std::move(buffer));
    writer.BeginArray();
    writer.String(long_text);
    writer.Number(-7);
    writer.EndArray();
    buffer = writer.Take();
    EXPECT_EQ(0u, writer.Take().size()) << "the writer is empty once taken";
    ASSERT_EQ("before " + json::array({long_text, -7}).dump(-1, ' ', false, json::error_handler_t::replace), buffer)
        << round;
    buffer = "before ";
  }
}

TEST(JsonWriterTest, ReportsOfEveryKindAsTheLibraryWritesThem) {
  // Reports made by hand where the fixtures do not reach: names and
  // system words that are not UTF-8, every sample list, the memo file in
  // each state, readings of the text's code page.
  inspect::TableReport report;
  report.Refused = inspect::Refusal::kUnreadable;
  report.Detail = "cannot read \xFF\xFE: \"quoted\"\n";
  report.HeaderRead = true;
  report.Version = 0x83;
  report.Date = {0, 13, 32};
  report.LanguageDriver = 0x57;
  report.RecordCount = -5;
  report.HeaderLength = -1;
  report.RecordLength = 32767;
  report.FileLength = std::numeric_limits<int64_t>::max();
  report.MemoWanted = true;
  inspect::ColumnReport column;
  column.Name = L"N\u00C4ME\x01";
  column.Type = 'N';
  column.Width = 255;
  column.Cells.Checked = true;
  column.Cells.Bad = 7;
  column.Cells.FirstBad = {{1, "12\xB0x"}, {2, std::string("\0\0", 2)}};
  column.Cells.FirstLeftAligned = {{3, "1  "}};
  column.Cells.FirstExponent = {{4, "1E5"}};
  column.Cells.FirstNulPadded = {{5, std::string("1\0", 2)}};
  column.Cells.FirstOutsideMemo = {{6, "99"}};
  report.Columns = {column, column};
  report.Repeated = {{column.Name, {1, 2}}};
  report.LineFeedAt = 64;
  report.DescriptorSize = 48;
  report.TextCodePage.HighBytes = 12;
  inspect::PageReading reading;
  reading.CodePages = {866, 1251};
  reading.Score = 87.456;
  reading.Weight = -1234.5678;
  reading.Language = "ru";
  reading.Script = "Cyrillic";
  report.TextCodePage.Readings = {reading, reading};
  for (const inspect::MemoState state :
       {inspect::MemoState::kMissing, inspect::MemoState::kUnreadable, inspect::MemoState::kFound}) {
    report.Memo.State = state;
    report.Memo.Path = L"t.dbt";
    report.Memo.Detail = "denied";
    report.Memo.Length = 1536;
    report.Memo.NextFree = 3;
    report.Memo.BlockSize = 512;
    for (const std::string& path : {std::string("plain.dbf"), std::string("\xC3(\xFF.dbf")}) {
      JsonTree tree;
      inspect::PutJsonReport(tree, path, report);
      EXPECT_EQ(tree.Dump() + "\n", inspect::JsonReport(path, report)) << path;
    }
  }
}

}  // namespace
