/*
 * Guarded and Check both end in Finding, which prints the reason and aborts, because a fuzzer
 * records an abort as a crash and would not notice a mere return value.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "table/TextCodec.h"

namespace fuzz_support {
namespace {

[[noreturn]] void Finding(const char* what, const char* detail) {
  std::fprintf(stderr, "finding: %s: %s\n", what, detail);
  std::abort();
}

}  // namespace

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
  // The four empty handlers land here. They must stay ahead of the std::exception handler, their
  // common base, which would otherwise catch them first and abort.
  return false;
}

void Check(bool condition, const char* message) {
  if (!condition) Finding("a broken promise", message);
}

std::wstring DecodeInTwoSteps(std::string bytes, bool use_oem) {
  if (use_oem) dbf::OemToAnsiInPlace(bytes);
  return dbf::FromAnsi(bytes);
}

}  // namespace fuzz_support
