#include "inspect/PathList.h"

#include <utility>

namespace inspect {
namespace {

// Bytes asked of each read of the list.
constexpr size_t kPiece = size_t{64} << 10;

// The list refused that the system would read: the file the reports go
// to, which would give back for good what the run writes.
class ListCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "list of paths"; }
  std::string message(int /*condition*/) const override { return "it is the file the reports are written to"; }
};

std::error_code IsTheOutput() {
  static const ListCategory category;
  return {1, category};
}

}  // namespace

std::filesystem::path PathOf(std::string_view text) {
  // char8_t makes the path constructor read the text as UTF-8, whatever the narrow encoding in
  // use.
  return std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size());
}

PathList::PathList(std::unique_ptr<platform::Input> input, bool null_separated)
    : input_(std::move(input)), separator_(null_separated ? '\0' : '\n') {}

PathList PathList::Open(const std::string& name, bool null_separated) {
  std::unique_ptr<platform::Input> input;
  const std::error_code error =
      name == "-" ? platform::OpenStandardInput(input) : platform::OpenInput(PathOf(name), input);
  if (error) throw ListError(error);
  if (input->IsStandardOutput()) throw ListError(IsTheOutput());
  return {std::move(input), null_separated};
}

std::string_view PathList::EntryAt(size_t start, size_t end) const {
  std::string_view entry(held_.data() + start, end - start);
  if (separator_ == '\n' && entry.ends_with('\r')) entry.remove_suffix(1);
  return entry;
}

bool PathList::Next(std::filesystem::path& path) {
  for (;;) {
    size_t end = held_.find(separator_, scanned_);
    if (end == std::string::npos && ended_) end = held_.size();
    if (end != std::string::npos) {
      const std::string_view entry = EntryAt(start_, end);
      // Made before start_ passes the entry, so that a throw leaves it to
      // come next.
      if (!entry.empty()) path = PathOf(entry);
      start_ = std::min(end + 1, held_.size());
      scanned_ = start_;
      if (!entry.empty()) return true;
      if (end == held_.size()) return false;
      continue;
    }
    // The entry begun goes to the front, and the next piece after it; a
    // throw of resize leaves them so.
    held_.erase(0, start_);
    start_ = 0;
    scanned_ = held_.size();
    held_.resize(scanned_ + kPiece);
    size_t read = 0;
    const std::error_code error = input_->Read(held_.data() + scanned_, kPiece, read);
    held_.resize(scanned_ + read);
    if (error) throw ListError(error);
    ended_ = read == 0;
  }
}

bool PathList::AtHand() const {
  if (ended_) return true;
  for (size_t start = start_;;) {
    const size_t end = held_.find(separator_, start);
    if (end == std::string::npos) return false;
    if (!EntryAt(start, end).empty()) return true;
    start = end + 1;
  }
}

}  // namespace inspect
