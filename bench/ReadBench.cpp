// Reading rows of a table of 100,000 records beside the floor each reader
// stands on, since every call reads the file afresh: one pread of the same
// bytes and the same conversion into the same strings. Before timing, the
// floors are checked to give what the readers give; after the run a summary
// prints each reader's time as a multiple of its floor (the best run of
// each, so --benchmark_repetitions=5 steadies the figures).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "platform/CodePages.h"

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
constexpr int kNoteLength = 40;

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
  std::string path_name() const { return path_.string(); }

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

// The table opened for the floors' plain positioned reads.
class RawFile {
 public:
  RawFile() : fd_(::open(Table().path_name().c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "open");
  }
  ~RawFile() { ::close(fd_); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  void Read(int64_t offset, char* data, size_t count) const {
    if (::pread(fd_, data, count, offset) != static_cast<ssize_t>(count)) {
      throw std::system_error(errno, std::generic_category(), "pread");
    }
  }

 private:
  int fd_;
};

// The floors: the read and the conversion a reader cannot do without, out
// of line so that a profiler shows their cost per call beside the readers'.

[[gnu::noinline]] std::wstring FloorRow(const RawFile& file, int32_t row, bool use_oem) {
  char bytes[kDataLength];
  file.Read(DataStart(row), bytes, sizeof bytes);
  return platform::DecodeBytes(std::string_view(bytes, sizeof bytes), use_oem);
}

// The record is one zero-terminated string to the OEM conversion; zero
// bytes come back as spaces.
[[gnu::noinline]] void FloorRowCols(const RawFile& file, int32_t row, bool use_oem, std::vector<std::wstring>& cells) {
  char bytes[kDataLength];
  file.Read(DataStart(row), bytes, sizeof bytes);
  const std::string_view record(bytes, sizeof bytes);
  const size_t first_zero = platform::LengthBeforeZero(record);
  cells.resize(std::size(kColumns));
  size_t at = 0;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const auto width = static_cast<size_t>(kColumns[i].length);
    std::wstring& cell = cells[i];
    cell.resize(width);
    const size_t written = platform::DecodeBytes(record.substr(at, width), use_oem && at < first_zero, cell.data());
    if (first_zero < at + width)
      std::replace(cell.begin(), cell.begin() + static_cast<ptrdiff_t>(written), L'\0', L' ');
    at += width;
  }
}

[[gnu::noinline]] std::wstring FloorCell(const RawFile& file, int32_t row, bool use_oem) {
  char bytes[kNoteLength];
  file.Read(DataStart(row) + kNoteOffset, bytes, sizeof bytes);
  return platform::DecodeBytes(std::string_view(bytes, sizeof bytes), use_oem);
}

[[gnu::noinline]] bool FloorFlag(const RawFile& file, int32_t row) {
  char flag = 0;
  file.Read(DataStart(row) - 1, &flag, 1);
  return flag == '*';
}

// Whether every floor gives what its reader gives, on rows spread over the
// table, with and without the OEM conversion.
bool FloorsMatchReaders() {
  KVDBF table;
  if (!table.OpenDBF(Table().path())) return false;
  const RawFile file;
  std::vector<std::wstring> cells, floor_cells;
  for (int32_t row = 1; row <= kRecords; row += 97) {
    for (bool use_oem : {true, false}) {
      if (!table.GetRowCols(cells, row, use_oem)) return false;
      FloorRowCols(file, row, use_oem, floor_cells);
      if (table.GetRow(row, use_oem) != FloorRow(file, row, use_oem) || cells != floor_cells ||
          table.GetColumn(row, kNoteColumn, use_oem) != FloorCell(file, row, use_oem) ||
          table.IsRowDeleted(row) != FloorFlag(file, row)) {
        std::fprintf(stderr, "row %d (oem %d): a floor differs from its reader\n", row, use_oem);
        return false;
      }
    }
  }
  return true;
}

void PreadRecord(benchmark::State& state) {
  const RawFile file;
  char bytes[kDataLength];
  Rows rows;
  for (auto _ : state) {
    file.Read(DataStart(rows.Next()), bytes, sizeof bytes);
    benchmark::DoNotOptimize(bytes);
  }
}

void PreadCell(benchmark::State& state) {
  const RawFile file;
  char bytes[kNoteLength];
  Rows rows;
  for (auto _ : state) {
    file.Read(DataStart(rows.Next()) + kNoteOffset, bytes, sizeof bytes);
    benchmark::DoNotOptimize(bytes);
  }
}

// A record's data and its flag, each read afresh: the two reads GetRow and
// IsRowDeleted stand on, with GetRow's conversion.
void RowAndFlagFloor(benchmark::State& state) {
  const RawFile file;
  const bool use_oem = state.range(0) != 0;
  Rows rows;
  for (auto _ : state) {
    const int32_t row = rows.Next();
    std::wstring text = FloorRow(file, row, use_oem);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(FloorFlag(file, row));
  }
}

void RowFloor(benchmark::State& state) {
  const RawFile file;
  const bool use_oem = state.range(0) != 0;
  Rows rows;
  for (auto _ : state) {
    std::wstring text = FloorRow(file, rows.Next(), use_oem);
    benchmark::DoNotOptimize(text);
  }
}

void RowColsFloor(benchmark::State& state) {
  const RawFile file;
  const bool use_oem = state.range(0) != 0;
  std::vector<std::wstring> cells;
  Rows rows;
  for (auto _ : state) {
    FloorRowCols(file, rows.Next(), use_oem, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}

void CellFloor(benchmark::State& state) {
  const RawFile file;
  const bool use_oem = state.range(0) != 0;
  Rows rows;
  for (auto _ : state) {
    std::wstring text = FloorCell(file, rows.Next(), use_oem);
    benchmark::DoNotOptimize(text);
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

void GetRowAndIsRowDeleted(benchmark::State& state) {
  OnTable(state, [](KVDBF& table, int32_t row, bool use_oem) {
    std::wstring text = table.GetRow(row, use_oem);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(table.IsRowDeleted(row));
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

BENCHMARK(PreadRecord);
BENCHMARK(RowFloor)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(GetRow)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(RowAndFlagFloor)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(GetRowAndIsRowDeleted)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(RowColsFloor)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(GetRowCols)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(PreadCell);
BENCHMARK(CellFloor)->ArgName("oem")->Arg(1)->Arg(0);
BENCHMARK(GetColumn)->ArgName("oem")->Arg(1)->Arg(0);

// The console report, and each benchmark's best real time per iteration
// for the summary of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const double time = run.GetAdjustedRealTime();
      auto [it, fresh] = best_.emplace(run.benchmark_name(), time);
      if (!fresh) it->second = std::min(it->second, time);
    }
  }

  // Each reader's best time over its floor's, for the pairs that ran.
  void PrintRatios() const {
    static constexpr std::pair<const char*, const char*> kPairs[] = {{"GetRow", "RowFloor"},
                                                                     {"GetRowAndIsRowDeleted", "RowAndFlagFloor"},
                                                                     {"GetRowCols", "RowColsFloor"},
                                                                     {"GetColumn", "CellFloor"}};
    std::ostream& out = GetOutputStream();
    bool header = false;
    for (const auto& [reader, floor] : kPairs) {
      for (const char* arg : {"/oem:1", "/oem:0"}) {
        const auto r = best_.find(reader + std::string(arg));
        const auto f = best_.find(floor + std::string(arg));
        if (r == best_.end() || f == best_.end()) continue;
        if (!header) out << "\nreader / its floor (best real time of each):\n";
        header = true;
        char line[128];
        std::snprintf(line, sizeof line, "  %-28s %5.2f x  (%.0f ns / %.0f ns)\n", r->first.c_str(),
                      r->second / f->second, r->second, f->second);
        out << line;
      }
    }
  }

 private:
  std::map<std::string, double> best_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Making the table or reading it may fail: say what failed, and end with
  // status 1.
  try {
    if (!FloorsMatchReaders()) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "read_bench: %s\n", e.what());
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
