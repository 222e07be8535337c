// Finding the tables the command line names.

#ifndef ZENTROVA_INSPECT_WALK_H_
#define ZENTROVA_INSPECT_WALK_H_

#include <filesystem>
#include <vector>

namespace inspect {

// The tables of paths, in their order. A path that is a directory stands
// for the entries below it whose extension is .dbf in any letter case,
// sorted by name; directories reached through symbolic links are not
// entered, and directories that cannot be listed are passed over. Any
// other path is a table, whether or not it exists. A directory or another
// entry that is not a normal file but is named like a table is a table
// too, so that its report says why the checker would refuse it; such a
// directory is searched all the same.
std::vector<std::filesystem::path> FindTables(const std::vector<std::filesystem::path>& paths);

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_WALK_H_
