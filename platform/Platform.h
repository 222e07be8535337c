// The thin layer over the operating system: files, code pages, process
// services and message boxes. One implementation per platform lives in
// platform/posix and platform/win32; CMake picks the folder.
//
// Failures of the operating system are thrown as std::system_error.

#ifndef ZENTROVA_PLATFORM_PLATFORM_H_
#define ZENTROVA_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// An open binary file, read and written at explicit offsets. Closing
// happens in the destructor, which never throws.
class File {
 public:
  virtual ~File() = default;

  // Reads up to count bytes at offset into data. Returns the number of
  // bytes read, which is less than count only at the end of the file.
  virtual size_t ReadAt(uint64_t offset, char* data, size_t count) = 0;

  // Writes all count bytes at offset; the file grows as needed and is
  // never truncated.
  virtual void WriteAt(uint64_t offset, const char* data, size_t count) = 0;

  // The file's current length in bytes.
  virtual uint64_t Length() = 0;
};

enum class OpenMode {
  kExisting,  // the file must exist
  kCreate,    // the file is created when missing
};

// The file-system services. Tests may put a wrapper in place of the real
// one with SetFileSystemForTesting. A path is taken literally; one that
// holds a zero character names no file.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file for binary reading and writing without truncating it.
  virtual std::unique_ptr<File> Open(const std::wstring& path, OpenMode mode) = 0;

  // True when path names an existing normal file: not a directory, device
  // or (on Windows) a hidden or system file. The name is taken literally.
  virtual bool IsNormalFile(const std::wstring& path) = 0;

  // True when anything, file or directory, exists at path.
  virtual bool PathExists(const std::wstring& path) = 0;

  // Opens the named file a second time, sets its length and closes that
  // second handle. Returns false when the file cannot be opened or its
  // length cannot be set; the file then keeps its length.
  virtual bool SetLength(const std::wstring& path, uint64_t length) = 0;
};

// The file system in use: the platform's own unless a test replaced it.
FileSystem& Files();

// Puts fs in place of the platform's file system; nullptr restores it.
void SetFileSystemForTesting(FileSystem* fs);

// The platform's own file system.
FileSystem& NativeFileSystem();

// Code pages. ANSI text has one byte per character. A character the
// target code page lacks becomes '?'.
std::string UnicodeToAnsi(std::wstring_view text);
std::wstring AnsiToUnicode(std::string_view bytes);

// Convert count bytes in place between the ANSI and the OEM code page,
// zero bytes included.
void AnsiToOem(char* data, size_t count);
void OemToAnsi(char* data, size_t count);

// The text after the program's name on its command line.
std::wstring CommandLineText();

// The folder that holds the running executable, and a file in it.
std::wstring ProgramFolder();
std::wstring FileInFolder(const std::wstring& folder, const std::wstring& name);

struct Date {
  int Year;   // e.g. 2026
  int Month;  // 1..12
  int Day;    // 1..31
};

// Today's date on the local calendar.
Date LocalDate();

// Ends the process at once with exit status 0.
[[noreturn]] void EndProcess();

// Shows a message box with the critical icon and an OK button and waits
// for it to be closed. Goes to the handler set with SetMessageHandler, else
// to the platform's own (standard error where no window can be shown).
void ShowCriticalMessage(const std::wstring& title, const std::wstring& text);

using MessageHandler = void (*)(const std::wstring& title, const std::wstring& text);

// Routes ShowCriticalMessage to handler; nullptr restores the platform's
// own.
void SetMessageHandler(MessageHandler handler);

// The platform's own message box.
void ShowNativeCriticalMessage(const std::wstring& title, const std::wstring& text);

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_PLATFORM_H_
