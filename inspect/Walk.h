// Finding the tables the command line names.

#ifndef ZENTROVA_INSPECT_WALK_H_
#define ZENTROVA_INSPECT_WALK_H_

#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace inspect {

// A table to inspect, or a place the search could not look into.
struct Found {
  // In the system's own form: a path is taken apart into its elements only
  // when it is inspected, on the thread that inspects it.
  std::filesystem::path::string_type Path;
  std::error_code Error;    // set when Path could not be listed, or what it is could not be found out
  bool NormalFile = false;  // Path was a normal file when found
};

// The tables of paths, in their order. A path that is a directory stands
// for the entries below it whose extension is .dbf in any letter case,
// sorted by name; directories reached through symbolic links are not
// entered. Any other path is a table, whether or not it exists. A
// directory or another entry that is not a normal file but is named like a
// table is a table too, so that its report says why the checker would
// refuse it; such a directory is searched all the same. A folder that
// cannot be listed, whole or to its end, and an entry that cannot be
// looked at are found with their error, in their place, and the search
// goes on.
std::vector<Found> FindTables(const std::vector<std::filesystem::path>& paths);

// The same tables, each given to found as the search meets it.
void FindTables(const std::vector<std::filesystem::path>& paths, const std::function<void(Found&&)>& found);

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_WALK_H_
