/*
 * Redraws one line in place: \r returns to its start, and ESC[K erases what a longer line left
 * behind. Clear writes only while visible_ says a line stands.
 */
#include "inspect/Progress.h"

namespace inspect {

Progress::Progress(std::FILE* terminal, Clock::time_point start) : terminal_(terminal), start_(start) {}

void Progress::Update(size_t done, std::optional<size_t> total, size_t problems, Clock::time_point now) {
  if (terminal_ == nullptr) return;
  if (now - start_ < std::chrono::seconds(1) || now - shown_ < std::chrono::milliseconds(200)) return;
  shown_ = now;
  // When the flush fails, no line is drawn; shown_ is already set, so the next try waits 200 ms.
  if (output_ != nullptr && !output_->Flush()) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = static_cast<double>(done) / seconds;
  if (total) {
    std::fprintf(terminal_, "\r%zu of %zu tables, %.0f tables/s, %zu with problems\x1b[K", done, *total, rate,
                 problems);
  } else {
    std::fprintf(terminal_, "\r%zu tables, %.0f tables/s, %zu with problems\x1b[K", done, rate, problems);
  }
  std::fflush(terminal_);
  visible_ = true;
}

void Progress::Clear() {
  if (!visible_) return;
  std::fputs("\r\x1b[K", terminal_);
  std::fflush(terminal_);
  visible_ = false;
}

}  // namespace inspect
