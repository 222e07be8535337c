#include "platform/StandardOutput.h"

namespace platform {
namespace {

// Bytes held before they are written: writes of about this size, and a
// report is never split across two of them.
constexpr size_t kPiece = size_t{64} << 10;

}  // namespace

bool Output::Write(std::string_view text) {
  if (failure_) return false;
  held_ += text;
  return held_.size() < kPiece || Flush();
}

bool Output::Close() {
  if (Flush()) Fail(End());
  return !failure_;
}

bool Output::Flush() {
  if (!failure_ && !held_.empty()) Fail(Put(held_));
  held_.clear();
  return !failure_;
}

}  // namespace platform
