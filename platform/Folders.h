// Folders listed and files read a piece at a time, for the programs that
// search folders for tables and read lists of paths. One implementation per
// platform lives in posix/ and win32/, in the target zentrova_process.

#ifndef ZENTROVA_PLATFORM_FOLDERS_H_
#define ZENTROVA_PLATFORM_FOLDERS_H_

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// One entry of a folder.
struct FolderEntry {
  std::filesystem::path::string_type Name;
  bool IsDirectory = false;   // a directory itself, not a link to one
  bool IsNormalFile = false;  // a normal file itself, not a link to one
  std::error_code Error;      // set when what the entry is could not be found out
};

// What is at a path, links followed: a folder, a normal file, or neither
// (nothing, or something else).
struct PathKind {
  bool IsDirectory = false;
  bool IsNormalFile = false;
};
PathKind KindOf(const std::filesystem::path& path);

// Adds the entries of folder to entries, "." and ".." left out, in no
// particular order. The folder is read without updating its access time
// where the system permits. Returns the error that kept it from listing
// the folder, or from listing it to the end; entries then holds those it
// could list. On Windows a folder whose path passes 260 characters is
// listed as any other.
std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

// A file or standard input read from its start to its end, a piece at a
// time.
class Input {
 public:
  virtual ~Input() = default;

  // Reads up to count bytes into data and sets read to how many: those
  // there are, fewer from a pipe when no more have come yet, and 0 only at
  // the end. Returns the error of a read that failed.
  virtual std::error_code Read(char* data, size_t count, size_t& read) = 0;

  // True when this reads the very normal file that standard output writes
  // to: what is written would come back to be read.
  virtual bool IsStandardOutput() const = 0;
};

// Opens the file at path, or standard input, for reading; a folder is
// refused, and so is a closed standard input. On Linux the input's
// descriptor is above those of standard input, output and error, so that
// standard output made later (StandardOutput) never finds it in their
// place.
std::error_code OpenInput(const std::filesystem::path& path, std::unique_ptr<Input>& input);
std::error_code OpenStandardInput(std::unique_ptr<Input>& input);

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_FOLDERS_H_
