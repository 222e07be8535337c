#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fuzz_support {
namespace {

std::filesystem::path MakeFolder() {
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
