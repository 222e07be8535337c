/*
 * Keeps the one table behind a Store that is picked on the first call and then serves the rest of
 * the process; the public functions only forward to it. Each write replaces the previous input, so
 * a read gives the current content, including what was changed through the path in between.
 * Choosing the disk store also changes process-wide state, a signal disposition and a file size
 * limit.
 */
#include "fuzz/TableFile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "testing/MemoryFilesEnv.h"

namespace fuzz_support {
namespace {

[[noreturn]] void Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "fuzz harness: %s: %s\n", what, detail);
  std::abort();
}

class Store {
 public:
  virtual ~Store() = default;
  virtual const std::wstring& Path() const = 0;
  virtual void Write(const Bytes& bytes) = 0;
  virtual Bytes Read() = 0;
  virtual uint64_t Length() = 0;
};

// The table in memory; the env in use has its files in memory for the rest
// of the process.
class MemoryStore final : public Store {
 public:
  MemoryStore() : files_(kFileSizeCap) {}
  const std::wstring& Path() const override { return path_; }
  void Write(const Bytes& bytes) override { files_.Put(path_, bytes); }
  Bytes Read() override { return files_.Content(path_); }
  uint64_t Length() override { return files_.Content(path_).size(); }

 private:
  MemoryFilesEnv files_;
  const std::wstring path_ = L"t.dbf";
};

// The table in a real file. A write past the cap fails with EFBIG instead
// of ending the process.
class DiskStore final : public Store {
 public:
  DiskStore() {
    // Ignored before the limit is set, so that no write can meet the limit while the signal's
    // default action, ending the process, still applies.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kFileSizeCap, kFileSizeCap};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) Fail("setrlimit", "RLIMIT_FSIZE");
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrova-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name only
    // after this call.
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp", pattern.c_str());
    folder_ = pattern;
    file_ = folder_ / "t.dbf";
    path_ = file_.wstring();
  }
  ~DiskStore() override {
    // With an error code, remove_all reports a file system failure without throwing; an exception
    // leaving a destructor would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::wstring& Path() const override { return path_; }

  void Write(const Bytes& bytes) override {
    // Truncating matters when an input is shorter than the last one, whose tail would otherwise
    // remain in the file.
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write the table file", file_.c_str());
  }

  Bytes Read() override {
    std::ifstream in(file_, std::ios::binary);
    if (!in) Fail("cannot read the table file", file_.c_str());
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  uint64_t Length() override { return std::filesystem::file_size(file_); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::wstring path_;
};

Store& TheStore() {
  static const std::unique_ptr<Store> store = [] {
    const char* on_disk = std::getenv("ZENTROVA_FUZZ_ON_DISK");
    // Both branches are converted to a pointer to Store because the conditional operator needs one
    // common type, and pointers to the two derived classes have none.
    return on_disk != nullptr && *on_disk != '\0' ? std::unique_ptr<Store>(std::make_unique<DiskStore>())
                                                  : std::unique_ptr<Store>(std::make_unique<MemoryStore>());
  }();
  return *store;
}

}  // namespace

const std::wstring& TablePath() { return TheStore().Path(); }

void WriteTable(const Bytes& bytes) { TheStore().Write(bytes); }

Bytes ReadTable() { return TheStore().Read(); }

uint64_t TableLength() { return TheStore().Length(); }

}  // namespace fuzz_support
