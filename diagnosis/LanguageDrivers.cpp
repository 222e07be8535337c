#include "diagnosis/LanguageDrivers.h"

#include <algorithm>
#include <iterator>

namespace inspect {
namespace {

// From two published lists: Visual FoxPro's table of the code pages it
// supports, with the identifier it writes into byte 29 (FoxPro true; its
// names), and dBASE's list of language driver IDs, one driver per
// language and code page (the rest; dBASE's names, the code page 850
// variant of a driver named alike). The two agree on every byte both
// name. 0x57 declares the writer's current ANSI code page; readers take it
// as 1252.
constexpr LanguageDriver kDrivers[] = {
    {0x01, 437, "U.S. MS-DOS", true},
    {0x02, 850, "International MS-DOS", true},
    {0x03, 1252, "Windows ANSI", true},
    {0x04, 10000, "Standard Macintosh", true},
    {0x08, 865, "Danish OEM"},
    {0x09, 437, "Dutch OEM"},
    {0x0A, 850, "Dutch OEM"},
    {0x0B, 437, "Finnish OEM"},
    {0x0D, 437, "French OEM"},
    {0x0E, 850, "French OEM"},
    {0x0F, 437, "German OEM"},
    {0x10, 850, "German OEM"},
    {0x11, 437, "Italian OEM"},
    {0x12, 850, "Italian OEM"},
    {0x13, 932, "Japanese Shift-JIS"},
    {0x14, 850, "Spanish OEM"},
    {0x15, 437, "Swedish OEM"},
    {0x16, 850, "Swedish OEM"},
    {0x17, 865, "Norwegian OEM"},
    {0x18, 437, "Spanish OEM"},
    {0x19, 437, "English OEM (Great Britain)"},
    {0x1A, 850, "English OEM (Great Britain)"},
    {0x1B, 437, "English OEM (US)"},
    {0x1C, 863, "French OEM (Canada)"},
    {0x1D, 850, "French OEM"},
    {0x1F, 852, "Czech OEM"},
    {0x22, 852, "Hungarian OEM"},
    {0x23, 852, "Polish OEM"},
    {0x24, 860, "Portuguese OEM"},
    {0x25, 850, "Portuguese OEM"},
    {0x26, 866, "Russian OEM"},
    {0x37, 850, "English OEM (US)"},
    {0x40, 852, "Romanian OEM"},
    {0x4D, 936, "Chinese GBK (PRC)"},
    {0x4E, 949, "Korean (ANSI/OEM)"},
    {0x4F, 950, "Chinese Big5 (Taiwan)"},
    {0x50, 874, "Thai (ANSI/OEM)"},
    {0x57, 1252, "ANSI (current code page)"},
    {0x58, 1252, "Western European ANSI"},
    {0x59, 1252, "Spanish ANSI"},
    {0x64, 852, "Eastern European MS-DOS", true},
    {0x65, 866, "Russian MS-DOS", true},
    {0x66, 865, "Nordic MS-DOS", true},
    {0x67, 861, "Icelandic MS-DOS", true},
    {0x68, 895, "Kamenicky (Czech) MS-DOS", true},
    {0x69, 620, "Mazovia (Polish) MS-DOS", true},
    {0x6A, 737, "Greek MS-DOS (437G)", true},
    {0x6B, 857, "Turkish MS-DOS", true},
    {0x6C, 863, "French-Canadian MS-DOS"},
    {0x78, 950, "Traditional Chinese (Hong Kong SAR, Taiwan) Windows", true},
    {0x79, 949, "Korean Windows", true},
    {0x7A, 936, "Chinese Simplified (PRC, Singapore) Windows", true},
    {0x7B, 932, "Japanese Windows", true},
    {0x7C, 874, "Thai Windows", true},
    {0x7D, 1255, "Hebrew Windows", true},
    {0x7E, 1256, "Arabic Windows", true},
    {0x86, 737, "Greek OEM"},
    {0x87, 852, "Slovenian OEM"},
    {0x88, 857, "Turkish OEM"},
    {0x96, 10007, "Russian Macintosh", true},
    {0x97, 10029, "Macintosh EE", true},
    {0x98, 10006, "Greek Macintosh", true},
    {0xC8, 1250, "Eastern European Windows", true},
    {0xC9, 1251, "Russian Windows", true},
    {0xCA, 1254, "Turkish Windows", true},
    {0xCB, 1253, "Greek Windows", true},
    {0xCC, 1257, "Baltic Windows"},
};

}  // namespace

std::span<const LanguageDriver> LanguageDrivers() { return kDrivers; }

const LanguageDriver* FindLanguageDriver(uint8_t byte) {
  const auto* entry = std::lower_bound(std::begin(kDrivers), std::end(kDrivers), byte,
                                       [](const LanguageDriver& d, uint8_t b) { return d.Byte < b; });
  return entry != std::end(kDrivers) && entry->Byte == byte ? entry : nullptr;
}

}  // namespace inspect
