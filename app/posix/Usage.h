// What zentrova --help prints on Linux.

#ifndef ZENTROVA_APP_POSIX_USAGE_H_
#define ZENTROVA_APP_POSIX_USAGE_H_

#include <string>

// The usage of the batch program, lines within 80 columns (the manual page
// is made from it): the command line, the flag, the window, or that this
// build has none, the options and the exit statuses.
std::string Usage();

#endif  // ZENTROVA_APP_POSIX_USAGE_H_
