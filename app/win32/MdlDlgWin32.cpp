// The file dialog on Windows: the system's open dialog, in its wide form
// so that the chosen name comes back as chosen, with the request record of
// its first Win32 version.

#include "platform/win32/Win32.h"
// After <windows.h>:
#include <commdlg.h>

#include <cstddef>
#include <string>

#include "app/Texts.h"
#include "app/win32/MdlDlgWin32.h"

namespace {

// Both buffers hold 255 characters; the dialog is told it may use 254.
constexpr size_t kBufferSize = 255;
constexpr DWORD kBufferUsable = 254;

// The request record as the dialog's first Win32 version knew it: up to
// and including lpTemplateName (OPENFILENAME_SIZE_VERSION_400W).
constexpr DWORD kRequestSize = offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(OPENFILENAMEW::lpTemplateName);
static_assert(sizeof(void*) != 4 || kRequestSize == 76, "the 32-bit request record is 76 bytes");

}  // namespace

std::wstring MdlDlgWin32::ShowOpenDialog(const std::wstring& InitialFolder) {
  using namespace std::string_literals;
  const std::wstring filter = texts::kDbfFilterName + L"\0"s + texts::kDbfFilterPattern + L"\0\0"s;
  std::wstring file(kBufferSize, L'\0');
  std::wstring file_title(kBufferSize, L'\0');

  OPENFILENAMEW request{};
  request.lStructSize = kRequestSize;
  request.hwndOwner = nullptr;
  request.lpstrFilter = filter.c_str();
  request.nFilterIndex = 1;
  request.lpstrFile = file.data();
  request.nMaxFile = kBufferUsable;
  request.lpstrFileTitle = file_title.data();
  request.nMaxFileTitle = kBufferUsable;
  request.lpstrInitialDir = InitialFolder.c_str();
  request.lpstrTitle = texts::kOpenDialogTitle;
  request.Flags = 0;
  // On failure the buffer may hold the size the dialog wanted rather than
  // a name, so only a confirmed choice is read back.
  if (::GetOpenFileNameW(&request) == 0) return L"";
  return file.substr(0, file.find(L'\0'));
}
