// The two command lines on which a program of the checker on Linux does
// nothing else: exactly "--help" or exactly "--version", one argument and
// nothing else. For the batch program any other command line, "--help"
// followed by another word among them, stays a check.

#ifndef ZENTROVA_APP_POSIX_HELPANDVERSION_H_
#define ZENTROVA_APP_POSIX_HELPANDVERSION_H_

#include <string_view>

// The exit status when the usage or the version could not be written to
// standard output (EX_IOERR).
inline constexpr int kOutputNotWrittenStatus = 74;

// When main's arguments (the program's name first) are exactly "--help" or
// exactly "--version", writes usage, or the program's name and the
// project's version on one line, to standard output and ends the process:
// with status 0, or with kOutputNotWrittenStatus and a line on standard
// error when the text could not be written. It touches no flag. Returns,
// having done nothing, on any other command line.
void AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program, std::string_view usage);

#endif  // ZENTROVA_APP_POSIX_HELPANDVERSION_H_
