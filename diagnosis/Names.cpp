/*
 * Turns the codes in a table's header, and the outcomes of reading it, into the short words that
 * reports print. Version bytes and refusals are found by a linear search of constant tables, code
 * pages through FindLanguageDriver, and column types in a string of letters. The names are views
 * of string literals, so they need no memory of their own and stay valid for the whole run. An
 * unlisted version byte or driver falls back to a default, but a refusal must have its row.
 */
#include "diagnosis/Names.h"

#include <algorithm>
#include <iterator>

#include "diagnosis/LanguageDrivers.h"

namespace inspect {
namespace {

struct VersionEntry {
  uint8_t Byte;
  std::string_view Name;
};

// From Visual FoxPro's table of the header's first byte, and dBASE's
// description of its level 7 tables (version 4 in the byte's low three
// bits: 0x04, and 0x8C with a memo file; dBASE IV itself writes 0x03 and
// 0x8B).
constexpr VersionEntry kVersions[] = {
    {0x02, "FoxBASE"},
    {0x03, "dBASE III without memo"},
    {0x04, "dBASE 7 without memo"},
    {0x30, "Visual FoxPro"},
    {0x31, "Visual FoxPro with autoincrement"},
    {0x32, "Visual FoxPro with varchar"},
    {0x43, "dBASE IV SQL table without memo"},
    {0x63, "dBASE IV SQL system table without memo"},
    {0x83, "dBASE III with memo"},
    {0x8B, "dBASE IV with memo"},
    {0x8C, "dBASE 7 with memo"},
    {0xCB, "dBASE IV SQL table with memo"},
    {0xE5, "HiPer-Six with SMT memo"},
    {0xF5, "FoxPro with memo"},
    {0xFB, "FoxBASE"},
};

// Compared byte for byte, so a lower-case 'c' is not a known type though 'C' is.
constexpr std::string_view kKnownTypes = "CNFLDMBGPYTIV@O+0WQ";

struct RefusalEntry {
  Refusal Reason;
  std::string_view Name;
  std::string_view Text;
};

constexpr RefusalEntry kRefusals[] = {
    {Refusal::kNone, "", ""},
    {Refusal::kMissing, "missing", "missing"},
    {Refusal::kDirectory, "directory", "a directory"},
    {Refusal::kNotNormalFile, "not-normal-file", "not a normal file"},
    {Refusal::kUnreadable, "unreadable", "unreadable"},
    {Refusal::kReadOnly, "read-only", "cannot be opened for writing"},
    {Refusal::kShort, "short", "shorter than 32 bytes"},
    {Refusal::kTooManyColumns, "too-many-columns", "more than 255 columns"},
    {Refusal::kNotSearched, "not-searched", "could not be searched"},
};

// Every Refusal value must have a row in kRefusals, because the search's result is dereferenced
// with no test for the end. A new enumerator and its row belong together.
const RefusalEntry& Find(Refusal refusal) {
  return *std::find_if(std::begin(kRefusals), std::end(kRefusals),
                       [refusal](const RefusalEntry& e) { return e.Reason == refusal; });
}

}  // namespace

std::string_view VersionName(uint8_t version) {
  const auto* entry = std::find_if(std::begin(kVersions), std::end(kVersions),
                                   [version](const VersionEntry& e) { return e.Byte == version; });
  return entry != std::end(kVersions) ? entry->Name : "unknown";
}

int CodePage(uint8_t language_driver) {
  const LanguageDriver* driver = FindLanguageDriver(language_driver);
  return driver != nullptr ? driver->CodePage : 0;
}

bool IsKnownType(uint8_t type) { return type != 0 && kKnownTypes.find(static_cast<char>(type)) != kKnownTypes.npos; }

std::string_view RefusalName(Refusal refusal) { return Find(refusal).Name; }

std::string_view RefusalText(Refusal refusal) { return Find(refusal).Text; }

std::string_view EndMarkerName(EndMarker marker) {
  // There is no default label, so a compiler can warn when a new EndMarker value has no case here.
  // kMissing shares the return after the switch.
  switch (marker) {
    case EndMarker::kPresent:
      return "present";
    case EndMarker::kMisplaced:
      return "misplaced";
    case EndMarker::kMissing:
      break;
  }
  return "missing";
}

}  // namespace inspect
