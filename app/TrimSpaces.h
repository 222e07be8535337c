#ifndef ZENTROVA_APP_TRIMSPACES_H_
#define ZENTROVA_APP_TRIMSPACES_H_

#include <string>

// text without its leading and trailing spaces (other white space stays).
inline std::wstring TrimSpaces(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return L"";
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

#endif  // ZENTROVA_APP_TRIMSPACES_H_
