// The thin layer over the operating system that the table class stands on:
// files, the local date, code pages and the one message box. One
// implementation per platform lives in platform/posix and platform/win32;
// CMake picks the folder. The program's own services are in Process.h.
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

// What a name or an open file is.
enum class FileKind {
  kMissing,    // nothing has that name
  kFile,       // a normal file
  kDirectory,  // a directory
  kLink,       // a symbolic link (on Windows any reparse point), not followed
  kOther,      // a device, pipe or socket; an open file on Windows also when hidden or system
};

// What an open file is and how long, from one look at the file.
struct FileFacts {
  FileKind Kind = FileKind::kFile;  // kFile, kDirectory or kOther
  uint64_t Length = 0;              // bytes
};

// An open binary file, read and written at explicit offsets. Close reports
// whether the system took the data; a file not closed that way is closed
// by the destructor, which never throws and reports nothing.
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

  // What the open file is and its length, asked of the file itself rather
  // than of its name, as Env::IsNormalFile judges a name. A file kept in
  // memory is a normal file.
  virtual FileFacts Facts() { return {FileKind::kFile, Length()}; }

  // Sets the length of this open file, whatever name it has now: bytes
  // beyond length are cut off, a longer length adds zero bytes.
  virtual void Truncate(uint64_t length) = 0;

  // Closes the file; throws std::system_error when the system reports an
  // error at closing (data that did not reach the file). The file is closed
  // either way, and no other call may follow.
  virtual void Close() = 0;
};

enum class OpenMode {
  kExisting,  // the file must exist
  kCreate,    // the file is created when missing
  kReadOnly,  // the file must exist; opened for reading only, shared with
              // writers, without waiting for a device or a pipe (on Linux
              // whatever kind of file it is; see File::Facts); WriteAt and
              // Truncate throw
  // The file must exist and open for writing: opened for reading and
  // writing as with kExisting, then used as with kReadOnly, WriteAt and
  // Truncate throwing; on Linux without waiting for a device, a pipe or
  // another program's lease (the open fails instead).
  kReadIfWritable,
};

struct Date {
  int Year;   // e.g. 2026
  int Month;  // 1..12
  int Day;    // 1..31
};

// The services the table class takes from its surroundings. The
// platform's own is NativeEnv(); a program or a test changes some of them
// with an EnvWrapper. A path is taken literally; one that holds a zero
// character names no file.
class Env {
 public:
  virtual ~Env() = default;

  // Opens a file for binary reading and writing without truncating it, or
  // for reading only with kReadOnly and kReadIfWritable (on Linux without
  // updating its access time where the system permits).
  virtual std::unique_ptr<File> Open(const std::wstring& path, OpenMode mode) = 0;

  // True when path names an existing normal file: not a directory, device
  // or (on Windows) a hidden or system file. The name is taken literally.
  virtual bool IsNormalFile(const std::wstring& path) = 0;

  // Today's date on the local calendar.
  virtual Date LocalDate() = 0;

  // Shows a message box with the critical icon and an OK button and waits
  // for it to be closed. The platform's own shows it only where a person
  // can see it: on Linux never (it writes the message to standard error),
  // on Windows when the process's window station is visible; elsewhere,
  // as for services and tasks run without a logged-on user, it writes the
  // message to standard error and to the event log (source "Zentrova")
  // and returns at once.
  virtual void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) = 0;
};

// The platform's own services.
Env& NativeEnv();

// A message as the one line standard error gets instead of its box: the
// title, ": " and the text, each carriage return (a line break in a box,
// an overwrite on a terminal) made a line feed. No line feed at the end.
std::wstring MessageLine(const std::wstring& title, const std::wstring& text);

// The services in use: the innermost EnvWrapper alive, else NativeEnv().
Env& CurrentEnv();

// Passes every call on to the env that was in use when it was made, and is
// the env in use from its construction to its destruction. A subclass
// overrides the calls it changes. Wrappers nest; each must be destroyed
// before the one it wraps.
class EnvWrapper : public Env {
 public:
  EnvWrapper();
  ~EnvWrapper() override;
  EnvWrapper(const EnvWrapper&) = delete;
  EnvWrapper& operator=(const EnvWrapper&) = delete;

  std::unique_ptr<File> Open(const std::wstring& path, OpenMode mode) override { return target_.Open(path, mode); }
  bool IsNormalFile(const std::wstring& path) override { return target_.IsNormalFile(path); }
  Date LocalDate() override { return target_.LocalDate(); }
  void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) override {
    target_.ShowCriticalMessage(title, text);
  }

 protected:
  // The env this one passes calls on to.
  Env& Target() const { return target_; }

 private:
  Env& target_;
};

// Code pages. ANSI text has one byte per character. A character the
// target code page lacks becomes '?'.
std::string UnicodeToAnsi(std::wstring_view text);
std::wstring AnsiToUnicode(std::string_view bytes);

// Bytes of a file to Unicode text in one pass. When use_oem, the bytes
// before the first zero byte go from the OEM to the ANSI code page first,
// as on a zero-terminated string; that zero byte and all after it go
// through the ANSI code page alone. Zero bytes become U+0000. Writes at
// most bytes.size() characters to out, which must have room for them, and
// returns how many it wrote: bytes.size() with the fixed tables of Linux.
size_t DecodeBytes(std::string_view bytes, bool use_oem, wchar_t* out);

// The same into a new string of the characters written.
std::wstring DecodeBytes(std::string_view bytes, bool use_oem);

// The number of bytes before the first zero byte; all of them when there is
// none.
size_t LengthBeforeZero(std::string_view bytes);

// Convert count bytes in place between the ANSI and the OEM code page,
// zero bytes included.
void AnsiToOem(char* data, size_t count);
void OemToAnsi(char* data, size_t count);

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_PLATFORM_H_
