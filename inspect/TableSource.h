// Where a run takes its tables from, one at a time and in their order: a
// list of tables found beforehand, or the paths of a list of paths, each
// searched when its turn comes, so that a list of any length takes no
// more memory than one of its paths.

#ifndef ZENTROVA_INSPECT_TABLESOURCE_H_
#define ZENTROVA_INSPECT_TABLESOURCE_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "inspect/PathList.h"
#include "inspect/Walk.h"

namespace inspect {

class TableSource {
 public:
  virtual ~TableSource() = default;

  // Sets table to the next table and returns true; false once there are
  // no more. Called from one thread at a time. Where it throws
  // std::bad_alloc, the source is as it was: the same table comes next,
  // so that another thread, or the same one later, may call it again.
  // What else it throws ends the run, after the reports of the tables
  // given before.
  virtual bool Next(Found& table) = 0;

  // How many tables there are, when that is known before the end. Called
  // from any thread, while Next runs too.
  virtual std::optional<size_t> Count() const { return std::nullopt; }

  // False when Next may wait for input that has not come yet (a list on a
  // pipe).
  virtual bool AtHand() const { return true; }
};

// The tables of a vector, in its order.
class TableList final : public TableSource {
 public:
  explicit TableList(std::vector<Found> tables) : tables_(std::move(tables)) {}

  bool Next(Found& table) override;
  std::optional<size_t> Count() const override { return tables_.size(); }

 private:
  std::vector<Found> tables_;
  size_t next_ = 0;
};

// The tables first, then those of the paths of list, each found as
// FindTables finds a path's when its turn comes. What is held is the
// tables of one path (a folder's) and the piece of the list last read.
// Throws what list's Next throws. A path whose search found no memory is
// searched again at the next call.
class ListedTables final : public TableSource {
 public:
  ListedTables(std::vector<Found> first, PathList& list) : held_(std::move(first)), list_(list) {}

  bool Next(Found& table) override;
  bool AtHand() const override { return next_ < held_.size() || unsearched_ || list_.AtHand(); }

 private:
  std::vector<Found> held_;                          // the tables of the path taken last
  size_t next_ = 0;                                  // the next of them
  std::optional<std::filesystem::path> unsearched_;  // read from the list, its search not yet done
  PathList& list_;
};

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_TABLESOURCE_H_
