// Costs of the table class's writing operations beside the system calls
// they stand on: appending a record, replacing a cell and compacting a
// large table, each next to a raw loop doing the same file work.
//
// Compaction's peak memory is measured in a fresh process per run (the
// growth of ru_maxrss across the call), reported as the counters
// peak_rss_growth_KB and peak_rss_KB, so it can be compared across table
// sizes.
//
// Run: build with -DZENTROVA_BENCHMARKS=ON, then build/.../bench/write_bench.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "KVDBF.h"
#include "table/Format.h"

namespace {

namespace fs = std::filesystem;

// Twenty 5-byte columns: records of 101 bytes.
constexpr int kColumns = 20;
constexpr int kWidth = 5;
constexpr int64_t kRecordLength = 1 + kColumns * kWidth;
constexpr int64_t kHeaderLength = 32 * kColumns + 33;
constexpr int64_t kChunk = int64_t{1} << 20;

// A folder for the benchmark's tables, removed at exit.
const fs::path& Folder() {
  struct Dir {
    fs::path path = fs::temp_directory_path() / ("zentrova-bench-" + std::to_string(::getpid()));
    Dir() { fs::create_directories(path); }
    ~Dir() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static Dir dir;
  return dir.path;
}

// Owns a file descriptor for the raw loops.
class RawFile {
 public:
  explicit RawFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path.string());
  }
  ~RawFile() { ::close(fd_); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  void Read(int64_t offset, char* data, int64_t count) const {
    if (::pread(fd_, data, static_cast<size_t>(count), offset) != count) Fail("pread");
  }
  void Write(int64_t offset, const char* data, int64_t count) const {
    if (::pwrite(fd_, data, static_cast<size_t>(count), offset) != count) Fail("pwrite");
  }
  // The length by lseek, or by fstat as the platform layer asks for it.
  int64_t Length(bool by_stat = false) const {
    if (by_stat) {
      struct stat st {};
      if (::fstat(fd_, &st) != 0) Fail("fstat");
      return st.st_size;
    }
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) Fail("lseek");
    return end;
  }
  void Truncate(int64_t length) const {
    if (::ftruncate(fd_, length) != 0) Fail("ftruncate");
  }

 private:
  [[noreturn]] static void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }
  int fd_;
};

// Writes a table of the given number of records; every other one is marked
// as deleted when marked is true.
void WriteTable(const fs::path& path, int64_t records, bool marked) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::system_error(errno, std::generic_category(), path.string());
  DbfHeader header;
  header.Version = dbf::kVersion;
  header.RecordCount = static_cast<int32_t>(records);
  header.HeaderLength = static_cast<int16_t>(kHeaderLength);
  header.RecordLength = static_cast<int16_t>(kRecordLength);
  std::string head(static_cast<size_t>(kHeaderLength), '\0');
  dbf::EncodeHeader(header, reinterpret_cast<uint8_t*>(head.data()));
  for (int i = 0; i < kColumns; ++i) {
    DbfColumn column;
    std::snprintf(reinterpret_cast<char*>(column.Name.data()), column.Name.size(), "COL%02d", i);
    column.FieldType = dbf::kCharacterType;
    column.Length = kWidth;
    dbf::EncodeColumn(column, reinterpret_cast<uint8_t*>(head.data()) + 32 + 32 * static_cast<ptrdiff_t>(i));
  }
  head.back() = static_cast<char>(dbf::kTerminator);
  std::fwrite(head.data(), 1, head.size(), out);

  std::string chunk;
  for (int64_t i = 0; i < records; ++i) {
    std::string record(static_cast<size_t>(kRecordLength), 'x');
    record[0] = static_cast<char>(marked && i % 2 == 1 ? dbf::kDeletedFlag : dbf::kLiveFlag);
    std::memcpy(record.data() + 1, &i, sizeof i);
    chunk += record;
    if (static_cast<int64_t>(chunk.size()) >= kChunk) {
      std::fwrite(chunk.data(), 1, chunk.size(), out);
      chunk.clear();
    }
  }
  chunk += static_cast<char>(dbf::kEndMarker);
  std::fwrite(chunk.data(), 1, chunk.size(), out);
  if (std::fclose(out) != 0) throw std::system_error(errno, std::generic_category(), path.string());
}

// A half-marked table of the given number of records, made once per size.
const fs::path& MarkedTable(int64_t records) {
  static std::map<int64_t, fs::path> made;
  auto [it, fresh] = made.emplace(records, Folder() / ("marked-" + std::to_string(records) + ".dbf"));
  if (fresh) WriteTable(it->second, records, true);
  return it->second;
}

// The record count, first record's offset and record length of a table.
struct Layout {
  int64_t count, first, length;
};
Layout ReadLayout(RawFile& file) {
  char head[dbf::kHeaderSize];
  file.Read(0, head, sizeof head);
  const auto* bytes = reinterpret_cast<uint8_t*>(head);
  return {dbf::DecodeFixed32(bytes + 4), dbf::DecodeFixed16(bytes + 8), dbf::DecodeFixed16(bytes + 10)};
}

// The same work as Defrag with plain system calls: chunks of records read,
// the live ones packed and written down, then count, end marker, length.
void PlainCompact(const fs::path& path) {
  RawFile file(path);
  const auto [count, first, length] = ReadLayout(file);
  const int64_t per_chunk = kChunk / length;
  std::vector<char> chunk(static_cast<size_t>(per_chunk * length));
  int64_t live = 0;
  for (int64_t done = 0; done < count;) {
    const int64_t records = std::min(per_chunk, count - done);
    file.Read(first + done * length, chunk.data(), records * length);
    int64_t kept = 0;
    for (int64_t i = 0; i < records; ++i) {
      if (static_cast<uint8_t>(chunk[static_cast<size_t>(i * length)]) != dbf::kLiveFlag) continue;
      std::memmove(chunk.data() + kept * length, chunk.data() + i * length, static_cast<size_t>(length));
      ++kept;
    }
    file.Write(first + live * length, chunk.data(), kept * length);
    live += kept;
    done += records;
  }
  uint8_t field[4];
  dbf::EncodeFixed32(field, static_cast<int32_t>(live));
  file.Write(dbf::kRecordCountOffset, reinterpret_cast<char*>(field), 4);
  const char marker = static_cast<char>(dbf::kEndMarker);
  file.Write(first + live * length, &marker, 1);
  file.Truncate(first + live * length + 1);
}

// The same result the way that holds the record area twice: all of it read
// into one buffer, the live records copied to a second, written in one go.
// Only here to show what bounded memory saves.
void TwoBufferCompact(const fs::path& path) {
  RawFile file(path);
  const auto [count, first, length] = ReadLayout(file);
  std::vector<char> in(static_cast<size_t>(count * length)), out(in.size());
  file.Read(first, in.data(), count * length);
  int64_t live = 0;
  for (int64_t i = 0; i < count; ++i) {
    if (static_cast<uint8_t>(in[static_cast<size_t>(i * length)]) != dbf::kLiveFlag) continue;
    std::memcpy(out.data() + live * length, in.data() + i * length, static_cast<size_t>(length));
    ++live;
  }
  uint8_t field[4];
  dbf::EncodeFixed32(field, static_cast<int32_t>(live));
  file.Write(dbf::kRecordCountOffset, reinterpret_cast<char*>(field), 4);
  file.Write(first, out.data(), live * length);
  const char marker = static_cast<char>(dbf::kEndMarker);
  file.Write(first + live * length, &marker, 1);
  file.Truncate(first + live * length + 1);
}

void CompactWithTable(const fs::path& path) {
  KVDBF table;
  if (!table.OpenDBF(path.wstring())) throw std::runtime_error("cannot open " + path.string());
  table.Defrag();
}

// In a fresh process, the growth of the peak resident set across one
// compaction of a copy of source, and the peak itself, in KB.
std::pair<long, long> MeasurePeak(const char* mode, const fs::path& source) {
  const fs::path copy = Folder() / "peak.dbf";
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
  const std::string command =
      "'" + fs::read_symlink("/proc/self/exe").string() + "' --peak " + mode + " '" + copy.string() + "'";
  std::FILE* child = ::popen(command.c_str(), "r");
  long growth = -1, peak = -1;
  if (child == nullptr || std::fscanf(child, "%ld %ld", &growth, &peak) != 2) growth = peak = -1;
  if (child != nullptr) ::pclose(child);
  fs::remove(copy);
  return {growth, peak};
}

long MaxRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The child's side of MeasurePeak.
int RunPeakChild(const std::string& mode, const fs::path& path) {
  if (mode == "defrag") {
    KVDBF table;
    if (!table.OpenDBF(path.wstring())) return 1;
    const long before = MaxRssKb();
    table.Defrag();
    std::printf("%ld %ld\n", MaxRssKb() - before, MaxRssKb());
  } else {
    const long before = MaxRssKb();
    (mode == "plain" ? PlainCompact : TwoBufferCompact)(path);
    std::printf("%ld %ld\n", MaxRssKb() - before, MaxRssKb());
  }
  return 0;
}

template <void (*Compact)(const fs::path&)>
void BM_Compaction(benchmark::State& state, const char* mode) {
  const fs::path& source = MarkedTable(state.range(0));
  const fs::path work = Folder() / "work.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(source, work, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    Compact(work);
  }
  const auto size = static_cast<int64_t>(fs::file_size(source));
  state.SetBytesProcessed(state.iterations() * size);
  const auto [growth, peak] = MeasurePeak(mode, source);
  state.counters["peak_rss_growth_KB"] = static_cast<double>(growth);
  state.counters["peak_rss_KB"] = static_cast<double>(peak);
  state.counters["table_MB"] = static_cast<double>(size) / 1e6;
  fs::remove(work);
}

void BM_Defrag(benchmark::State& state) { BM_Compaction<CompactWithTable>(state, "defrag"); }
void BM_PlainReadFilterWrite(benchmark::State& state) { BM_Compaction<PlainCompact>(state, "plain"); }
void BM_TwoBufferReadFilterWrite(benchmark::State& state) { BM_Compaction<TwoBufferCompact>(state, "two-buffer"); }

// A table to append to; the raw loop does what AddRow does: query the
// length, write record and end marker, write the header. It queries the
// length by lseek, or by fstat like the platform layer: on file systems with
// fine-grained timestamps a stat between writes makes every following write
// update the inode, which is most of the difference.
void BM_AddRow(benchmark::State& state) {
  const fs::path path = Folder() / "append.dbf";
  WriteTable(path, 0, false);
  KVDBF table;
  table.OpenDBF(path.wstring());
  const std::wstring row(kRecordLength - 1, L'x');
  const bool use_oem = state.range(0) != 0;
  for (auto _ : state) {
    if (!table.AddRow(row, use_oem)) state.SkipWithError("refused");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RawAppend(benchmark::State& state) {
  const fs::path path = Folder() / "append-raw.dbf";
  WriteTable(path, 0, false);
  RawFile file(path);
  std::string record(static_cast<size_t>(kRecordLength), 'x');
  record[0] = static_cast<char>(dbf::kLiveFlag);
  record += static_cast<char>(dbf::kEndMarker);
  char head[dbf::kHeaderSize];
  file.Read(0, head, sizeof head);
  int32_t count = 0;
  const bool by_stat = state.range(0) != 0;
  for (auto _ : state) {
    const int64_t end = kHeaderLength + count * kRecordLength;
    if (file.Length(by_stat) < end + 1) state.SkipWithError("too short");
    file.Write(end, record.data(), static_cast<int64_t>(record.size()));
    ++count;
    dbf::EncodeFixed32(reinterpret_cast<uint8_t*>(head) + 4, count);
    file.Write(0, head, sizeof head);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int64_t kCellTableRecords = 100000;

// Cells spread over a 10 MB table; the raw loop writes the same bytes at the
// same offsets.
int64_t CellRow(int64_t i) { return (i * 7919) % kCellTableRecords + 1; }
int CellColumn(int64_t i) { return static_cast<int>(i % kColumns) + 1; }

void BM_ReplaceColumn(benchmark::State& state) {
  const fs::path path = Folder() / "cells.dbf";
  WriteTable(path, kCellTableRecords, false);
  KVDBF table;
  table.OpenDBF(path.wstring());
  int64_t i = 0;
  for (auto _ : state) {
    table.ReplaceColumn(static_cast<int32_t>(CellRow(i)), CellColumn(i), L"42", false);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RawCellWrite(benchmark::State& state) {
  const fs::path path = Folder() / "cells-raw.dbf";
  WriteTable(path, kCellTableRecords, false);
  RawFile file(path);
  const char cell[kWidth] = {' ', ' ', ' ', '4', '2'};
  int64_t i = 0;
  for (auto _ : state) {
    const int64_t offset = kHeaderLength + (CellRow(i) - 1) * kRecordLength + 1 + int64_t{CellColumn(i) - 1} * kWidth;
    file.Write(offset, cell, kWidth);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_AddRow)->ArgName("oem")->Arg(0)->Arg(1);
BENCHMARK(BM_RawAppend)->ArgName("fstat")->Arg(0)->Arg(1);
BENCHMARK(BM_ReplaceColumn);
BENCHMARK(BM_RawCellWrite);
BENCHMARK(BM_Defrag)->ArgName("records")->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadFilterWrite)->ArgName("records")->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoBufferReadFilterWrite)->ArgName("records")->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return RunPeakChild(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
