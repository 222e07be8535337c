// Reports recorded on tapes and played into the JSON writer give the
// program's lines, byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "diagnosis/Inspect.h"
#include "diagnosis/JsonWriter.h"
#include "diagnosis/ReportJson.h"
#include "python/core/ReportTape.h"
#include "testing/InspectFixtures.h"
#include "testing/TestSupport.h"

namespace pycore {
namespace {

using testing_support::InspectCase;
using testing_support::TempDir;

// The JSON lines of the values on tapes, played one after another.
std::string Played(std::string_view tapes) {
  std::string lines;
  while (!tapes.empty()) {
    inspect::JsonWriter writer;
    tapes.remove_prefix(PlayValue(tapes, writer));
    lines += writer.Take() + '\n';
  }
  return lines;
}

TEST(ReportTapeTest, EveryCasePlaysAsTheProgramWritesIt) {
  std::string tapes;
  std::string lines;
  for (const InspectCase& c : testing_support::InspectCases()) {
    const TempDir folder;
    const std::filesystem::path path = PlaceCase(c, folder.path());
    const inspect::TableReport report = inspect::InspectTable(path, false, 1);
    // A name that is not UTF-8 as well, and the system's words.
    for (const std::string& name : {path.string(), path.string() + "\xC3(\xFF\xE2\x82"}) {
      const std::string tape = ReportTape(name, report);
      EXPECT_EQ(inspect::JsonReport(name, report), Played(tape)) << c.name;
      tapes += tape;
      lines += inspect::JsonReport(name, report);
    }
  }
  // Tapes appended play one after another.
  EXPECT_EQ(lines, Played(tapes));
}

TEST(ReportTapeTest, ValuesOfEveryKind) {
  std::string tape;
  TapeOut out(tape);
  inspect::JsonWriter writer;
  for (inspect::JsonOut* to : {static_cast<inspect::JsonOut*>(&out), static_cast<inspect::JsonOut*>(&writer)}) {
    to->BeginObject();
    to->Key("a");
    to->BeginArray();
    to->Number(std::numeric_limits<int64_t>::min());
    to->Number(std::numeric_limits<uint64_t>::max());
    to->Real(-0.25);
    to->Real(std::nan(""));
    to->Bool(true);
    to->Bool(false);
    to->Null();
    to->String(std::string("\0\"\\\n\x80", 5));
    to->BeginObject();
    to->EndObject();
    to->EndArray();
    to->Key("");
    to->String("");
    to->EndObject();
  }
  EXPECT_EQ(writer.Take() + "\n", Played(tape));
}

TEST(ReportTapeTest, ATapeCutShortOrWrongIsRefused) {
  const std::string tape = ReportTape("t.dbf", inspect::InspectTable("none.dbf", false, 1));
  for (size_t length = 0; length < tape.size(); ++length) {
    inspect::JsonWriter writer;
    EXPECT_THROW(PlayValue(std::string_view(tape).substr(0, length), writer), std::invalid_argument) << length;
  }
  inspect::JsonWriter writer;
  EXPECT_THROW(PlayValue("x", writer), std::invalid_argument);
  EXPECT_THROW(PlayValue("}", writer), std::invalid_argument);
  // A whole value ends the play: what follows it is the next one's.
  EXPECT_EQ(2U, PlayValue("[]]", writer));
  EXPECT_THROW(NameOf(std::numeric_limits<uint16_t>::max()), std::out_of_range);
}

TEST(ReportTapeTest, NamesHaveOneNumberOnEveryThread) {
  // The same name from two places, and names that differ only in their
  // bytes at one place.
  std::string first = "same_name";
  const std::string second = first;
  const uint16_t id = NameId(first);
  EXPECT_EQ(id, NameId(second));
  first[0] = 'x';
  EXPECT_NE(id, NameId(first));
  EXPECT_EQ("xame_name", NameOf(NameId(first)));
  EXPECT_EQ("same_name", NameOf(id));
  std::vector<uint16_t> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&seen, t] { seen[t] = NameId(std::string("name_on_threads")); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const uint16_t other : seen) EXPECT_EQ(seen[0], other);
}

}  // namespace
}  // namespace pycore
