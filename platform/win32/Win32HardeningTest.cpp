// The defences the Windows programs set up first: the load configuration
// read back from the built files, and HardenProcess tried in this process.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/Win32.h"
#include "platform/win32/Win32Hardening.h"

namespace {

uint32_t Fixed16(const std::vector<uint8_t>& bytes, size_t at) {
  return at + 2 <= bytes.size() ? static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8) : 0;
}

uint32_t Fixed32(const std::vector<uint8_t>& bytes, size_t at) {
  return at + 4 <= bytes.size() ? Fixed16(bytes, at) | Fixed16(bytes, at + 2) << 16 : 0;
}

// What a 32-bit image's load configuration says of the library search for
// its imports, read as the loader reads it: the entry in the optional
// header's data directory, its address mapped to the file through the
// section table; kNoRecord when the image has no such record.
constexpr uint32_t kNoRecord = 0xFFFFFFFF;
constexpr size_t kLoadConfigEntry = 10;
constexpr size_t kDependentLoadFlagsAt = 54;

uint32_t DependentLoadFlags(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t pe = Fixed32(image, 0x3C);
  if (Fixed32(image, pe) != 0x00004550) return kNoRecord;  // "PE\0\0"
  const size_t sections = Fixed16(image, pe + 6);
  const size_t optional = pe + 24;
  if (Fixed16(image, optional) != 0x10B || Fixed32(image, optional + 92) <= kLoadConfigEntry) return kNoRecord;
  const uint32_t rva = Fixed32(image, optional + 96 + 8 * kLoadConfigEntry);
  const uint32_t size = Fixed32(image, optional + 96 + 8 * kLoadConfigEntry + 4);
  if (rva == 0 || size < kDependentLoadFlagsAt + 2) return kNoRecord;
  const size_t section_table = optional + Fixed16(image, pe + 20);
  for (size_t s = 0; s < sections; ++s) {
    const size_t header = section_table + 40 * s;
    const uint32_t address = Fixed32(image, header + 12);
    const uint32_t raw_size = Fixed32(image, header + 16);
    if (rva >= address && rva - address + size <= raw_size) {
      const size_t record = Fixed32(image, header + 20) + (rva - address);
      if (Fixed32(image, record) < kDependentLoadFlagsAt + 2) return kNoRecord;
      return Fixed16(image, record + kDependentLoadFlagsAt);
    }
  }
  return kNoRecord;
}

TEST(Win32LoadConfigTest, ProgramsSearchTheSystemFolderOnlyForTheirImports) {
  for (const char* program : {ZENTROVA_EXE, ZENTROVA_INSPECT_EXE, ZENTROVA_REPAIR_EXE}) {
    EXPECT_EQ(DependentLoadFlags(program), static_cast<uint32_t>(LOAD_LIBRARY_SEARCH_SYSTEM32)) << program;
  }
}

TEST(Win32HardenProcessTest, SystemBoxesOffAndLibrariesFromTheSystemFolderOnly) {
  // Beside this program, and found there while the default search holds.
  const HMODULE before = ::LoadLibraryW(PLANTED_LIBRARY);
  ASSERT_NE(before, nullptr) << "the planted library does not load even before";
  ::FreeLibrary(before);
  ASSERT_EQ(::GetModuleHandleW(PLANTED_LIBRARY), nullptr);

  platform::win32::HardenProcess();

  EXPECT_EQ(::GetErrorMode(), static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
  EXPECT_EQ(::LoadLibraryW(PLANTED_LIBRARY), nullptr) << "loaded from the program's folder";
  const HMODULE system = ::LoadLibraryW(L"version.dll");
  EXPECT_NE(system, nullptr) << "a system library no longer loads";
  if (system != nullptr) ::FreeLibrary(system);
}

}  // namespace
