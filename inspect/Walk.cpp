#include "inspect/Walk.h"

#include <algorithm>
#include <utility>

#include "platform/Folders.h"

namespace inspect {
namespace {

namespace fs = std::filesystem;
using Native = fs::path::string_type;

// A name whose extension is .dbf in any letter case: ".dbf" alone is a
// name without an extension.
bool IsTableName(const Native& name) {
  constexpr char kExtension[] = ".dbf";
  if (name.size() <= 4) return false;
  const auto* extension = name.data() + (name.size() - 4);
  for (size_t i = 0; i < 4; ++i) {
    const auto c = extension[i];
    if (c != kExtension[i] && !(c >= 'A' && c <= 'Z' && c - 'A' + 'a' == kExtension[i])) return false;
  }
  return true;
}

// Depth first, each folder's entries sorted by name: the order of the
// paths sorted element by element. prefix is the folder's path with the
// separator that joins a name to it, as fs::path's operator/ would put
// it: the paths are joined as strings, without taking apart the folder's
// path again for every entry.
void AddFolder(const fs::path& folder, const Native& prefix, const std::function<void(Found&&)>& found) {
  std::vector<platform::FolderEntry> entries;
  const std::error_code error = platform::ListFolder(folder, entries);
  if (error) found({folder.native(), error});
  std::sort(entries.begin(), entries.end(),
            [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.Name < b.Name; });
  for (platform::FolderEntry& entry : entries) {
    Native path = prefix + entry.Name;
    if (entry.Error) {
      found({std::move(path), entry.Error});
      continue;
    }
    if (!entry.IsDirectory) {
      if (IsTableName(entry.Name)) found({std::move(path), {}, entry.IsNormalFile});
      continue;
    }
    if (IsTableName(entry.Name)) found({path, {}});
    const Native inner = path + fs::path::preferred_separator;
    AddFolder(fs::path(std::move(path)), inner, found);
  }
}

}  // namespace

void FindTables(const std::vector<fs::path>& paths, const std::function<void(Found&&)>& found) {
  for (const fs::path& path : paths) {
    const platform::PathKind kind = platform::KindOf(path);
    if (kind.IsDirectory) {
      if (IsTableName(path.filename().native())) found({path.native(), {}});
      AddFolder(path, (path / fs::path()).native(), found);
    } else {
      found({path.native(), {}, kind.IsNormalFile});
    }
  }
}

std::vector<Found> FindTables(const std::vector<fs::path>& paths) {
  std::vector<Found> found;
  FindTables(paths, [&found](Found&& table) { found.push_back(std::move(table)); });
  return found;
}

}  // namespace inspect
