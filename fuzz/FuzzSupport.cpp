#include "FuzzSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fuzz_support {
namespace {

// A write to a row the header claims far beyond the end of the file goes
// where the header puts it, making a sparse file of up to 70 TB, and
// compacting that reads all of it. Files may not pass 16 MB here: such a
// write fails with EFBIG (a std::system_error) and every input stays fast.
void LimitFileSize() {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{16u << 20, 16u << 20};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::perror("setrlimit");
    std::abort();
  }
}

std::filesystem::path MakeFolder() {
  LimitFileSize();
  std::string pattern = (std::filesystem::temp_directory_path() / "zentrova-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  static std::filesystem::path folder;
  folder = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return folder;
}

[[noreturn]] void Finding(const char* what, const char* detail) {
  std::fprintf(stderr, "finding: %s: %s\n", what, detail);
  std::abort();
}

}  // namespace

const std::string& TablePath() {
  static const std::string path = (MakeFolder() / "t.dbf").string();
  return path;
}

std::wstring WideTablePath() {
  static const std::wstring path = std::filesystem::path(TablePath()).wstring();
  return path;
}

void WriteTable(const Bytes& bytes) {
  std::ofstream out(TablePath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Finding("cannot write the table file", TablePath().c_str());
}

Bytes ReadTable() {
  std::ifstream in(TablePath(), std::ios::binary);
  if (!in) Finding("cannot read the table file", TablePath().c_str());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Guarded(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const std::system_error&) {
  } catch (const std::overflow_error&) {
  } catch (const std::out_of_range&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::exception& e) {
    Finding("an exception outside the contract", e.what());
  } catch (...) {
    Finding("an exception outside the contract", "not a std::exception");
  }
  return false;
}

void Check(bool condition, const char* message) {
  if (!condition) Finding("a broken promise", message);
}

}  // namespace fuzz_support
