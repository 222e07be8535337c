// The language-driver bytes (header byte 29) that dBASE, FoxPro and Visual
// FoxPro write, each with the code page it declares and its name.

#ifndef ZENTROVA_DIAGNOSIS_LANGUAGEDRIVERS_H_
#define ZENTROVA_DIAGNOSIS_LANGUAGEDRIVERS_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace inspect {

struct LanguageDriver {
  uint8_t Byte = 0;
  int CodePage = 0;
  std::string_view Name;  // as the list it comes from names it
  // True for the one byte FoxPro and Visual FoxPro mark the code page with;
  // the others are dBASE's drivers, several to a code page (one per
  // language's collation).
  bool FoxPro = false;
};

// Every known driver, ordered by byte. 0 ("not declared") is not among
// them.
std::span<const LanguageDriver> LanguageDrivers();

// The driver of byte; nullptr for 0 and for a byte no list names.
const LanguageDriver* FindLanguageDriver(uint8_t byte);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_LANGUAGEDRIVERS_H_
