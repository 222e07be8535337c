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
    std::filesystem::path path;
    if (!list_.Next(path)) return false;
    held_ = FindTables({path});
    next_ = 0;
  }
  table = std::move(held_[next_++]);
  return true;
}

}  // namespace inspect
