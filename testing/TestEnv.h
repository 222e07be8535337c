// Envs for the tests, each an EnvWrapper: it is the env in use from
// construction to destruction, passes on every call it does not change to
// the env that was in use before it, and nests with the others. The
// fault-injecting one is in FaultInjection.h.

#ifndef ZENTROVA_TESTING_TESTENV_H_
#define ZENTROVA_TESTING_TESTENV_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace testing_support {

// A message box as the program asked for it.
struct Message {
  std::wstring title;
  std::wstring text;

  friend bool operator==(const Message&, const Message&) = default;
};

// Prints message for GoogleTest's failure reports.
void PrintTo(const Message& message, std::ostream* os);

// Records the message boxes instead of showing them. A process forked
// while it exists records into its own copy.
class MessageRecorder final : public platform::EnvWrapper {
 public:
  // The messages shown since construction, oldest first.
  const std::vector<Message>& messages() const { return messages_; }

  void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) override;

 private:
  std::vector<Message> messages_;
};

// A date no test run falls on by chance, and its header bytes.
inline constexpr platform::Date kFixedDate{2031, 2, 28};
std::string FixedDateBytes();

// Today is kFixedDate, whatever the clock says, so that a date stamp can
// be compared before and after midnight alike.
class FixedDateEnv : public platform::EnvWrapper {
 public:
  platform::Date LocalDate() override { return kFixedDate; }
};

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_TESTENV_H_
