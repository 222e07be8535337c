// The progress line of a long run: tables done, tables per second and the
// problems found so far, rewritten in place on a terminal.

#ifndef ZENTROVA_INSPECT_PROGRESS_H_
#define ZENTROVA_INSPECT_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "platform/StandardOutput.h"

namespace inspect {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // Writes to terminal; with nullptr it shows nothing. The run starts at
  // start.
  explicit Progress(std::FILE* terminal, Clock::time_point start = Clock::now());

  // Shows the figures at now once the run has lasted a second, at most
  // five times a second; the tables in all where total is known.
  void Update(size_t done, std::optional<size_t> total, size_t problems, Clock::time_point now);

  // The same now; without a terminal it does not look at the clock, since
  // a run calls it for every report.
  void Update(size_t done, std::optional<size_t> total, size_t problems) {
    if (terminal_ != nullptr) Update(done, total, problems, Clock::now());
  }

  // Removes the line, if one was shown.
  void Clear();

  // The reports go to the same terminal through output: each is kept off
  // the line, which is cleared before it (BeforeReport), and output is
  // written out before the line is drawn, so that no report held back
  // reaches the terminal behind it.
  void ShareTerminalWith(platform::Output& output) { output_ = &output; }

  // Clears the line when the reports share its terminal.
  void BeforeReport() {
    if (output_ != nullptr) Clear();
  }

 private:
  std::FILE* terminal_;
  platform::Output* output_ = nullptr;
  Clock::time_point start_;
  Clock::time_point shown_{};
  bool visible_ = false;
};

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_PROGRESS_H_
