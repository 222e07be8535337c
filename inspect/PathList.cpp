#include "inspect/PathList.h"

#include <algorithm>

#include "platform/Folders.h"

namespace inspect {

std::filesystem::path PathOf(std::string_view text) {
  return std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size());
}

namespace {

std::vector<std::filesystem::path> SplitPathList(std::string_view list, bool null_separated) {
  const char separator = null_separated ? '\0' : '\n';
  std::vector<std::filesystem::path> paths;
  while (!list.empty()) {
    const size_t end = std::min(list.find(separator), list.size());
    std::string_view entry = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    if (!null_separated && entry.ends_with('\r')) entry.remove_suffix(1);
    if (!entry.empty()) paths.push_back(PathOf(entry));
  }
  return paths;
}

}  // namespace

std::error_code ReadPathList(const std::string& name, bool null_separated, std::vector<std::filesystem::path>& paths) {
  std::string list;
  const std::error_code error =
      name == "-" ? platform::ReadStandardInput(list) : platform::ReadWholeFile(PathOf(name), list);
  if (error) return error;
  for (std::filesystem::path& path : SplitPathList(list, null_separated)) paths.push_back(std::move(path));
  return {};
}

}  // namespace inspect
