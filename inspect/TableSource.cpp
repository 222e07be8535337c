#include "inspect/TableSource.h"

#include <filesystem>
#include <utility>

namespace inspect {

bool TableList::Next(Found& table) {
  if (next_ == tables_.size()) return false;
  table = std::move(tables_[next_++]);
  return true;
}

bool ListedTables::Next(Found& table) {
  while (next_ == held_.size()) {
    if (!unsearched_) {
      std::filesystem::path path;
      if (!list_.Next(path)) return false;
      unsearched_ = std::move(path);
    }
    // A search that throws leaves the path to be searched again.
    held_ = FindTables({*unsearched_});
    next_ = 0;
    unsearched_.reset();
  }
  table = std::move(held_[next_++]);
  return true;
}

}  // namespace inspect
