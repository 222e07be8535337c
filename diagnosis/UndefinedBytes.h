// The bytes a code page leaves without a character.

#ifndef ZENTROVA_DIAGNOSIS_UNDEFINEDBYTES_H_
#define ZENTROVA_DIAGNOSIS_UNDEFINEDBYTES_H_

#include <array>

namespace inspect {

// One flag per byte value, true for a byte the code page does not define.
using ByteSet = std::array<bool, 256>;

// The bytes code_page leaves undefined: a few in the upper halves of the
// Windows code pages 1250 to 1254 (0x98 in 1251, for one). None for the
// OEM code pages, which give every byte a character, nor for 0 (no code
// page declared) or a code page not known here.
ByteSet UndefinedBytes(int code_page);

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_UNDEFINEDBYTES_H_
