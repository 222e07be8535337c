// The list of paths given with --files-from: read whole before the
// inspection starts, one path a line or one before each zero byte.

#ifndef ZENTROVA_INSPECT_PATHLIST_H_
#define ZENTROVA_INSPECT_PATHLIST_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace inspect {

// A path given as UTF-8 text (on Linux, bytes taken as they are).
std::filesystem::path PathOf(std::string_view text);

// Reads the list named name, standard input for "-", and adds its paths to
// paths in their order: separated by line feeds, or by zero bytes when
// null_separated. A carriage return ending a line is part of the line
// break, as in a list written on Windows; empty entries are left out; the
// last needs no separator after it. Returns the error that kept it from
// reading the list to its end; paths are then left as they were.
std::error_code ReadPathList(const std::string& name, bool null_separated, std::vector<std::filesystem::path>& paths);

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_PATHLIST_H_
