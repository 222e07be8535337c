// The list of paths given with --files-from, read a piece at a time as
// its paths are taken: one path a line, or one before each zero byte.

#ifndef ZENTROVA_INSPECT_PATHLIST_H_
#define ZENTROVA_INSPECT_PATHLIST_H_

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Folders.h"

namespace inspect {

// A path given as UTF-8 text (on Linux, bytes taken as they are).
std::filesystem::path PathOf(std::string_view text);

// The list could not be opened, or a read of it failed; code() says why.
class ListError : public std::system_error {
 public:
  explicit ListError(const std::error_code& error) : std::system_error(error) {}
};

// The paths of a list in their order: separated by line feeds, or by zero
// bytes when null_separated. A carriage return ending a line is part of
// the line break, as in a list written on Windows; empty entries are left
// out; the last needs no separator after it. What is held is the piece
// last read and the path being taken, whatever the list's length.
class PathList {
 public:
  PathList(std::unique_ptr<platform::Input> input, bool null_separated);

  // Opens the list named name, standard input for "-". Throws ListError
  // when it cannot be opened, is a folder, or is the file standard output
  // writes to.
  static PathList Open(const std::string& name, bool null_separated);

  // Sets path to the next path and returns true; false at the end of the
  // list. Reads more of the list when the piece held has no whole path
  // left, and waits for it on a pipe. Throws ListError when that read
  // fails: every path wholly read before it has been given. Where it
  // throws std::bad_alloc, the same path comes next.
  bool Next(std::filesystem::path& path);

  // True when Next returns without reading: the piece held has a path
  // left, or the list has ended.
  bool AtHand() const;

 private:
  // The entry of held_ from start to end, less the line break's carriage
  // return.
  std::string_view EntryAt(size_t start, size_t end) const;

  std::unique_ptr<platform::Input> input_;
  char separator_;
  std::string held_;    // the bytes read; the entries before start_ are given
  size_t start_ = 0;    // where the next entry starts in held_
  size_t scanned_ = 0;  // held_ up to here holds no separator after start_
  bool ended_ = false;  // the list's end was read
};

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_PATHLIST_H_
