// What the table class takes from its surroundings and a program or a
// test may swap at run time: files, the local date and the one message
// box. One implementation per platform lives in platform/posix and
// platform/win32; CMake picks the folder. The code pages, chosen when the
// program is linked, are in CodePages.h; the program's own services in
// Process.h.
//
// Failures of the operating system are thrown as std::system_error.
//
// Threads: the native env (NativeEnv()) is safe to use from any number of
// threads at once, each with files of its own. Which env is in use is not:
// an EnvWrapper is made and destroyed, and so swapped in and out, only
// while no other thread uses an env, as a program does at its start and a
// test around what it runs. A KVDBF object takes the env in use when it
// opens or creates its file and keeps it until CloseDBF, so an env must
// outlive every object opened under it.

#ifndef ZENTROVA_PLATFORM_ENV_H_
#define ZENTROVA_PLATFORM_ENV_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What an open file is.
enum class FileKind {
  kFile,       // a normal file
  kDirectory,  // a directory
  kOther,      // a device, pipe or socket; on Windows also a hidden or system file
};

// What an open file is and how long, from one look at the file.
struct FileFacts {
  FileKind Kind = FileKind::kFile;
  uint64_t Length = 0;  // bytes
  // When its data or its inode last changed, in the system's own units:
  // two looks that differ here or in Length saw two versions of the file.
  int64_t Changed = 0;
};

// An open binary file, read and written at explicit offsets; several
// threads may read one file at once. Close reports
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

// Writes line and a line feed to standard error, as UTF-8: on Windows only
// where the process has one. A failed write is not reported.
void WriteErrorLine(const std::wstring& line);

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

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_ENV_H_
