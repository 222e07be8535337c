// Folders listed and whole files read, for the programs that search
// folders for tables and read lists of paths. One implementation per
// platform lives in posix/ and win32/, in the target zentrova_process.

#ifndef ZENTROVA_PLATFORM_FOLDERS_H_
#define ZENTROVA_PLATFORM_FOLDERS_H_

#include <filesystem>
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

// Reads all of the file at path into bytes, or all of standard input.
// Returns the error that kept it from reading to the end.
std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
std::error_code ReadStandardInput(std::string& bytes);

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_FOLDERS_H_
