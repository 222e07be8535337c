#include "inspect/Walk.h"

#include <algorithm>

#include "inspect/System.h"

namespace inspect {
namespace {

namespace fs = std::filesystem;

bool IsTableName(const fs::path& path) {
  const fs::path::string_type extension = path.extension().native();
  constexpr char kExtension[] = ".dbf";
  if (extension.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const auto c = extension[i];
    if (c != kExtension[i] && !(c >= 'A' && c <= 'Z' && c - 'A' + 'a' == kExtension[i])) return false;
  }
  return true;
}

// Depth first, each folder's entries sorted by name: the order of the
// paths sorted element by element.
void AddFolder(const fs::path& folder, std::vector<Found>& found) {
  std::vector<FolderEntry> entries;
  const std::error_code error = ListFolder(folder, entries);
  if (error) found.push_back({folder, error});
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
  for (const FolderEntry& entry : entries) {
    fs::path path = folder / entry.Name;
    if (entry.Error) {
      found.push_back({std::move(path), entry.Error});
      continue;
    }
    if (IsTableName(path)) found.push_back({path, {}});
    if (entry.IsDirectory) AddFolder(path, found);
  }
}

}  // namespace

std::vector<Found> FindTables(const std::vector<fs::path>& paths) {
  std::vector<Found> found;
  for (const fs::path& path : paths) {
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) {
      if (IsTableName(path)) found.push_back({path, {}});
      AddFolder(path, found);
    } else {
      found.push_back({path, {}});
    }
  }
  return found;
}

}  // namespace inspect
