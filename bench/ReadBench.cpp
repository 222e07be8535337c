// Reading rows of a table of 100,000 records, beside raw positioned reads
// of the same bytes through the platform layer: the floor every reader
// stands on, since each call reads the file afresh.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../platform/Platform.h"
#include "KVDBF.h"

namespace {

constexpr int32_t kRecords = 100000;

struct Column {
  const wchar_t* name;
  char type;
  int16_t length;
};
constexpr Column kColumns[] = {
    {L"NAME", 'C', 20}, {L"CITY", 'C', 16}, {L"CODE", 'N', 8}, {L"BORN", 'D', 8}, {L"NOTE", 'C', 40},
};
constexpr int kDataLength = 20 + 16 + 8 + 8 + 40;
constexpr int kHeaderLength = 32 * 5 + 33;
constexpr int kNoteColumn = 5;
constexpr int kNoteOffset = 20 + 16 + 8 + 8;

// One record's bytes: Cyrillic text in CP866, digits and a date.
std::string Record(int32_t i) {
  std::string name = "\x88\xA2\xA0\xAD\xAE\xA2 " + std::to_string(i);  // "Иванов "
  std::string city = "\x8C\xAE\xE1\xAA\xA2\xA0";                       // "Москва"
  std::string code = std::to_string(10000000 + i % 9000000);
  std::string note = "\xA7\xA0\xAF\xA8\xE1\xEC \xAD\xAE\xAC\xA5\xE0 " + std::to_string(i * 7);  // "запись номер "
  name.resize(20, ' ');
  city.resize(16, ' ');
  code.resize(8, ' ');
  note.resize(40, ' ');
  return (i % 10 == 0 ? "*" : " ") + name + city + code + "20120229" + note;
}

// The table, created once in the temporary folder and removed at exit.
class BenchTable {
 public:
  BenchTable()
      : path_(std::filesystem::temp_directory_path() / ("zentrova-bench-" + std::to_string(::getpid()) + ".dbf")) {
    KVDBF creator;
    for (const Column& c : kColumns) creator.AddColumn(c.name, c.type, c.length);
    if (!creator.CreateDBF(path_.wstring())) throw std::runtime_error("cannot create " + path_.string());
    creator.CloseDBF();

    // Records are put in directly: writing rows is not what is measured.
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(kHeaderLength);
    for (int32_t i = 0; i < kRecords; ++i) file << Record(i);
    file << '\x1A';
    const char count[4] = {static_cast<char>(kRecords & 0xFF), static_cast<char>((kRecords >> 8) & 0xFF),
                           static_cast<char>((kRecords >> 16) & 0xFF), static_cast<char>(kRecords >> 24)};
    file.seekp(4);
    file.write(count, sizeof count);
    if (!file) throw std::runtime_error("cannot write " + path_.string());
  }
  ~BenchTable() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

  std::wstring path() const { return path_.wstring(); }

 private:
  std::filesystem::path path_;
};

const BenchTable& Table() {
  static const BenchTable table;
  return table;
}

// Rows 1..kRecords in turn, one per iteration.
class Rows {
 public:
  int32_t Next() {
    row_ = row_ == kRecords ? 1 : row_ + 1;
    return row_;
  }

 private:
  int32_t row_ = 0;
};

int64_t DataStart(int32_t row) { return kHeaderLength + int64_t{row - 1} * (kDataLength + 1) + 1; }

void RawRecord(benchmark::State& state) {
  std::unique_ptr<platform::File> file = platform::Files().Open(Table().path(), platform::OpenMode::kExisting);
  char buffer[kDataLength];
  Rows rows;
  for (auto _ : state) {
    file->ReadAt(static_cast<uint64_t>(DataStart(rows.Next())), buffer, sizeof buffer);
    benchmark::DoNotOptimize(buffer);
  }
}

void RawCell(benchmark::State& state) {
  std::unique_ptr<platform::File> file = platform::Files().Open(Table().path(), platform::OpenMode::kExisting);
  char buffer[40];
  Rows rows;
  for (auto _ : state) {
    file->ReadAt(static_cast<uint64_t>(DataStart(rows.Next()) + kNoteOffset), buffer, sizeof buffer);
    benchmark::DoNotOptimize(buffer);
  }
}

// Runs body(table, row, use_oem) for each row in turn on an open table.
template <typename Body>
void OnTable(benchmark::State& state, Body body) {
  KVDBF table;
  if (!table.OpenDBF(Table().path())) {
    state.SkipWithError("cannot open the table");
    return;
  }
  const bool use_oem = state.range(0) != 0;
  Rows rows;
  for (auto _ : state) body(table, rows.Next(), use_oem);
}

void GetRow(benchmark::State& state) {
  OnTable(state, [](KVDBF& table, int32_t row, bool use_oem) {
    std::wstring text = table.GetRow(row, use_oem);
    benchmark::DoNotOptimize(text);
  });
}

void GetRowCols(benchmark::State& state) {
  std::vector<std::wstring> cells;
  OnTable(state, [&cells](KVDBF& table, int32_t row, bool use_oem) {
    benchmark::DoNotOptimize(table.GetRowCols(cells, row, use_oem));
    benchmark::DoNotOptimize(cells.data());
  });
}

void GetColumn(benchmark::State& state) {
  OnTable(state, [](KVDBF& table, int32_t row, bool use_oem) {
    std::wstring text = table.GetColumn(row, kNoteColumn, use_oem);
    benchmark::DoNotOptimize(text);
  });
}

BENCHMARK(RawRecord);
BENCHMARK(GetRow)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(GetRowCols)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(RawCell);
BENCHMARK(GetColumn)->ArgName("oem")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
