// The file dialog on Windows: the system's ANSI open dialog with the
// request record of its first Win32 version.

#include "win32/Win32.h"
// After <windows.h>:
#include <commdlg.h>

#include <cstddef>
#include <string>

#include "MdlDlgWin32.h"
#include "Platform.h"
#include "Texts.h"

namespace {

// Both buffers hold 255 characters; the dialog is told it may use 254.
constexpr size_t kBufferSize = 255;
constexpr DWORD kBufferUsable = 254;

// The request record as the dialog's first Win32 version knew it: up to
// and including lpTemplateName (OPENFILENAME_SIZE_VERSION_400A).
constexpr DWORD kRequestSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName);
static_assert(sizeof(void*) != 4 || kRequestSize == 76, "the 32-bit request record is 76 bytes");

}  // namespace

std::wstring MdlDlgWin32::ShowOpenDialog(const std::wstring& InitialFolder) {
  using namespace std::string_literals;
  const std::string title = platform::UnicodeToAnsi(texts::kOpenDialogTitle);
  const std::string filter = platform::UnicodeToAnsi(texts::kDbfFilterName) + "\0"s +
                             platform::UnicodeToAnsi(texts::kDbfFilterPattern) + "\0\0"s;
  const std::string folder = platform::UnicodeToAnsi(InitialFolder);
  std::string file(kBufferSize, '\0');
  std::string file_title(kBufferSize, '\0');

  OPENFILENAMEA request{};
  request.lStructSize = kRequestSize;
  request.hwndOwner = nullptr;
  request.lpstrFilter = filter.c_str();
  request.nFilterIndex = 1;
  request.lpstrFile = file.data();
  request.nMaxFile = kBufferUsable;
  request.lpstrFileTitle = file_title.data();
  request.nMaxFileTitle = kBufferUsable;
  request.lpstrInitialDir = folder.c_str();
  request.lpstrTitle = title.c_str();
  request.Flags = 0;
  // On failure the buffer may hold the size the dialog wanted rather than
  // a name, so only a confirmed choice is read back.
  if (::GetOpenFileNameA(&request) == 0) return L"";
  return platform::AnsiToUnicode(file.substr(0, file.find('\0')));
}
