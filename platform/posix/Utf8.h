// UTF-8 for the names and texts Linux hands over as bytes. Bytes that are
// not valid UTF-8 decode to U+DC80..U+DCFF and encode back to themselves,
// so any file name survives the round trip.

#ifndef ZENTROVA_PLATFORM_POSIX_UTF8_H_
#define ZENTROVA_PLATFORM_POSIX_UTF8_H_

#include <string>
#include <string_view>

namespace platform::posix {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);

}  // namespace platform::posix

#endif  // ZENTROVA_PLATFORM_POSIX_UTF8_H_
