/*
 * Gathers text in pieces_ until held_ reaches piece_, then passes it to PutAll; emptied pieces
 * wait in spare_ to lend later texts their memory, and the first failure stops further output.
 */
#include "platform/StandardOutput.h"

#include <utility>

namespace platform {

bool Output::Write(std::string_view text) {
  if (failure_) return false;
  if (pieces_.empty()) pieces_.push_back(Spare());
  pieces_.back() += text;
  held_ += text.size();
  return held_ < piece_ || Flush();
}

bool Output::Give(std::string& text) {
  if (failure_) return false;
  if (text.empty()) return true;
  held_ += text.size();
  pieces_.push_back(std::move(text));
  // Flushing comes before Spare, so the caller can get back memory written out by this very call.
  const bool written = held_ < piece_ || Flush();
  text = Spare();
  return written;
}

std::string Output::Spare() {
  if (spare_.empty()) return {};
  std::string spare = std::move(spare_.back());
  spare_.pop_back();
  return spare;
}

bool Output::Close() {
  // End is skipped once a write has failed.
  if (Flush()) Fail(End());
  return !failure_;
}

bool Output::Flush() {
  if (!failure_ && held_ > 0) Fail(PutAll(pieces_));
  // Runs after a failure too: the held text is dropped, not retried.
  for (std::string& piece : pieces_) {
    piece.clear();
    spare_.push_back(std::move(piece));
  }
  pieces_.clear();
  held_ = 0;
  return !failure_;
}

std::error_code Output::PutAll(const std::vector<std::string>& pieces) {
  joined_.clear();
  for (const std::string& piece : pieces) joined_ += piece;
  return Put(joined_);
}

}  // namespace platform
