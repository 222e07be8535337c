// A test body run in a child process, so that a user, a mount or a limit it
// takes stays there. Linux only.

#ifndef ZENTROVA_TESTING_CHILDPROCESS_H_
#define ZENTROVA_TESTING_CHILDPROCESS_H_

#include <functional>
#include <string>

namespace testing_support {

// What a child's body returns when the fault cannot be made here, before
// the reason.
inline constexpr char kSkipPrefix[] = "skip: ";

// Runs body in a forked child and returns what it returned ("" when all
// went as expected, else what did not), an exception it threw described,
// or how the child died.
std::string InChild(const std::function<std::string()>& body);

// Makes the calling process the user nobody; false when it cannot. A
// process that is not root is left as it is and counts as done.
bool BecomeNobody();

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_CHILDPROCESS_H_
