// The cell check over a table of 2,000,000 records with N, C, D and L
// columns, one core, beside the floors of bench/bare_cells.c in the same
// run: a bare read of the record area, and a bare C loop checking the same
// cells by the same rules over the same reads. The check is fed the record
// area in pieces of 1 MiB read through the platform layer, as the
// inspection reads it. Before timing, the loop and the check must count the
// same bad cells. Prints the best of several runs of each in GB/s of
// record area, and the check's time as a multiple of the loop's.
// Usage: cells_bench [RUNS]   (default 7)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bare_cells.h"
#include "diagnosis/Cells.h"
#include "diagnosis/CodePageEvidence.h"
#include "diagnosis/Names.h"
#include "platform/Env.h"
#include "table/Format.h"

namespace {

constexpr int64_t kRecords = 2000000;
constexpr uint8_t kLanguageDriver = 0xC9;  // code page 1251, where 0x98 is undefined
constexpr int64_t kPiece = int64_t{1} << 20;

struct Column {
  const char* name;
  char type;
  int width;
  int decimals;
};
constexpr Column kColumns[] = {
    {"NAME", 'C', 20, 0}, {"AGE", 'N', 3, 0}, {"PRICE", 'N', 10, 2}, {"BORN", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
constexpr int kHeaderLength = dbf::kHeaderSize + dbf::kDescriptorSize * kColumnCount + 1;
constexpr int kRecordLength = 1 + 20 + 3 + 10 + 8 + 1;

std::string Padded(std::string text, int width, bool right) {
  const auto w = static_cast<size_t>(width);
  if (text.size() < w) text.insert(right ? text.begin() : text.end(), w - text.size(), ' ');
  return text.substr(0, w);
}

// One record: mostly sound cells, and now and then a bad one of each kind.
std::string Record(int64_t i) {
  std::string name = "\xC8\xE2\xE0\xED\xEE\xE2 " + std::to_string(i);  // Cyrillic in 1251
  if (i % 5000 == 17) name[2] = '\x98';
  if (i % 7919 == 3) name[4] = '\0';
  std::string age = i % 7000 == 5 ? "x7?" : std::to_string(i % 120);
  char price[32];
  std::snprintf(price, sizeof price, "%.2f", static_cast<double>(i % 1000003) / 7.0);
  std::string amount = i % 3000 == 11 ? "**********" : i % 11000 == 13 ? "1.2.3" : price;
  const int64_t day = i % 36500;
  char born[16];
  std::snprintf(born, sizeof born, "%04d%02d%02d", static_cast<int>(1930 + day / 365), static_cast<int>(day % 12 + 1),
                static_cast<int>(day % 28 + 1));
  std::string date = i % 4000 == 7 ? "00000000" : i % 9000 == 1 ? "20230229" : i % 50 == 0 ? "        " : born;
  const char active = i % 6000 == 19 ? 'X' : "TFYN?"[i % 5];
  return (i % 16 == 0 ? "*" : " ") + Padded(name, 20, false) + Padded(age, 3, true) + Padded(amount, 10, true) + date +
         active;
}

// The table, made once under /dev/shm (or the temporary folder) and removed
// at exit.
class BenchTable {
 public:
  BenchTable() {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path folder =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    path_ = folder / ("zentrova-cells-bench-" + std::to_string(::getpid()) + ".dbf");
    std::string bytes(kHeaderLength, '\0');
    auto* header = reinterpret_cast<uint8_t*>(bytes.data());
    header[0] = dbf::kVersion;
    header[1] = 124;
    header[2] = 1;
    header[3] = 1;
    dbf::EncodeFixed32(header + dbf::kRecordCountOffset, static_cast<int32_t>(kRecords));
    dbf::EncodeFixed16(header + 8, kHeaderLength);
    dbf::EncodeFixed16(header + 10, kRecordLength);
    header[29] = kLanguageDriver;
    int offset = 1;
    for (int c = 0; c < kColumnCount; ++c) {
      uint8_t* d = header + dbf::kHeaderSize + static_cast<ptrdiff_t>(c) * dbf::kDescriptorSize;
      std::copy_n(kColumns[c].name, std::char_traits<char>::length(kColumns[c].name), d);
      d[11] = static_cast<uint8_t>(kColumns[c].type);
      d[16] = static_cast<uint8_t>(kColumns[c].width);
      d[17] = static_cast<uint8_t>(kColumns[c].decimals);
      columns_.push_back({static_cast<uint8_t>(kColumns[c].type), kColumns[c].width, offset});
      offset += kColumns[c].width;
    }
    bytes.back() = static_cast<char>(dbf::kTerminator);
    bytes.reserve(static_cast<size_t>(kHeaderLength + kRecords * kRecordLength + 1));
    for (int64_t i = 0; i < kRecords; ++i) {
      const std::string record = Record(i);
      if (record.size() != kRecordLength) throw std::logic_error("record " + std::to_string(i) + " has a bad length");
      bytes += record;
    }
    bytes += static_cast<char>(dbf::kEndMarker);
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file == nullptr || std::fclose(file) != 0 || !written)
      throw std::runtime_error("cannot write " + path_.string());
  }
  ~BenchTable() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  BenchTable(const BenchTable&) = delete;
  BenchTable& operator=(const BenchTable&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::vector<inspect::CellColumn>& columns() const { return columns_; }

 private:
  std::filesystem::path path_;
  std::vector<inspect::CellColumn> columns_;
};

struct Counts {
  std::vector<int64_t> bad = std::vector<int64_t>(kColumnCount);
  std::vector<int64_t> overflow = std::vector<int64_t>(kColumnCount);
  bool operator==(const Counts&) const = default;
};

// The check as the inspection feeds it: whole records, 1 MiB at a time,
// read through the platform layer's read-only file, with the text counted
// and its code page weighed (the one suggested goes to suggested, 0 for
// none).
Counts UnitCheck(const BenchTable& table, int& suggested) {
  const std::unique_ptr<platform::File> file =
      platform::NativeEnv().Open(table.path().wstring(), platform::OpenMode::kReadOnly);
  inspect::CellChecker checker(table.columns(), kRecordLength, inspect::CodePage(kLanguageDriver));
  checker.CountTextEvery(inspect::TextSampleStride(kRecords));
  const int64_t per_piece = kPiece / kRecordLength;
  std::vector<uint8_t> buffer(static_cast<size_t>(per_piece * kRecordLength));
  for (int64_t done = 0; done < kRecords;) {
    const int64_t n = std::min(per_piece, kRecords - done);
    const auto size = static_cast<size_t>(n * kRecordLength);
    if (file->ReadAt(static_cast<uint64_t>(kHeaderLength + done * kRecordLength),
                     reinterpret_cast<char*>(buffer.data()), size) != size) {
      throw std::runtime_error("short read");
    }
    checker.Check(buffer.data(), n, done + 1);
    done += n;
  }
  // The inspection weighs the code page once, when the records are done.
  const inspect::CodePageEvidence text = inspect::WeighCodePages(checker.Text());
  Counts counts;
  suggested = text.Suggestion() != nullptr ? text.Suggestion()->CodePages[0] : 0;
  for (int c = 0; c < kColumnCount; ++c) {
    counts.bad[static_cast<size_t>(c)] = checker.Tallies()[static_cast<size_t>(c)].Bad;
    counts.overflow[static_cast<size_t>(c)] = checker.Tallies()[static_cast<size_t>(c)].Overflow;
  }
  return counts;
}

Counts BareCheck(const BenchTable& table) {
  std::vector<bare_column> columns;
  for (const inspect::CellColumn& c : table.columns()) columns.push_back({c.Type, c.Width, static_cast<int>(c.Offset)});
  unsigned char forbidden[256] = {};
  forbidden[0] = 1;
  forbidden[0x98] = 1;
  Counts counts;
  if (bare_cells(table.path().c_str(), kHeaderLength, kRecordLength, kRecords, columns.data(), kColumnCount, forbidden,
                 counts.bad.data(), counts.overflow.data()) < 0) {
    throw std::runtime_error("bare_cells cannot read the table");
  }
  return counts;
}

void BareRead(const BenchTable& table) {
  if (bare_read(table.path().c_str(), kHeaderLength, kRecordLength, kRecords) < 0) {
    throw std::runtime_error("bare_read cannot read the table");
  }
}

template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

static int Run(int runs) {
  const BenchTable table;
  int suggested = 0;
  const Counts unit = UnitCheck(table, suggested);
  const Counts bare = BareCheck(table);
  std::printf("bad cells per column (check / bare loop):");
  for (int c = 0; c < kColumnCount; ++c) {
    const auto i = static_cast<size_t>(c);
    std::printf(" %s %lld/%lld", kColumns[c].name, static_cast<long long>(unit.bad[i]),
                static_cast<long long>(bare.bad[i]));
  }
  std::printf("; overflow cells %lld/%lld\n", static_cast<long long>(unit.overflow[2]),
              static_cast<long long>(bare.overflow[2]));
  if (!(unit == bare)) {
    std::fprintf(stderr, "the check and the bare loop count different cells\n");
    return 1;
  }
  if (suggested != 1251) {
    std::fprintf(stderr, "the check suggests code page %d for text in 1251\n", suggested);
    return 1;
  }

  double read = 1e9, loop = 1e9, check = 1e9;
  for (int r = 0; r < runs; ++r) {
    read = std::min(read, Seconds([&] { BareRead(table); }));
    loop = std::min(loop, Seconds([&] { BareCheck(table); }));
    check = std::min(check, Seconds([&] { UnitCheck(table, suggested); }));
  }
  const double bytes = static_cast<double>(kRecords * kRecordLength);
  std::printf("%lld records of %d bytes, %.1f MB of records, best of %d runs, one core\n",
              static_cast<long long>(kRecords), kRecordLength, bytes / 1e6, runs);
  std::printf("  bare read:   %6.3f s  %5.2f GB/s\n", read, bytes / read / 1e9);
  std::printf("  bare loop:   %6.3f s  %5.2f GB/s\n", loop, bytes / loop / 1e9);
  std::printf("  cell check:  %6.3f s  %5.2f GB/s\n", check, bytes / check / 1e9);
  std::printf("cell check / bare loop: %.2f x (target: at most 1.2 x)\n", check / loop);
  return 0;
}

int main(int argc, char** argv) {
  // Making the table or reading it may fail: say what failed, and end with
  // status 1.
  try {
    return Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 7);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cells_bench: %s\n", error.what());
    return 1;
  }
}
