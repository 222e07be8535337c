#include "Walk.h"

#include <algorithm>
#include <system_error>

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

void AddTree(const fs::path& folder, std::vector<fs::path>& tables) {
  std::vector<fs::path> found;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (IsTableName(it->path())) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  tables.insert(tables.end(), found.begin(), found.end());
}

}  // namespace

std::vector<fs::path> FindTables(const std::vector<fs::path>& paths) {
  std::vector<fs::path> tables;
  for (const fs::path& path : paths) {
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) {
      if (IsTableName(path)) tables.push_back(path);
      AddTree(path, tables);
    } else {
      tables.push_back(path);
    }
  }
  return tables;
}

}  // namespace inspect
