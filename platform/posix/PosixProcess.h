// What the program's services on Linux take from main.

#ifndef ZENTROVA_PLATFORM_POSIX_POSIXPROCESS_H_
#define ZENTROVA_PLATFORM_POSIX_POSIXPROCESS_H_

namespace platform::posix {

// Keeps main's arguments for CommandLineArguments(); main calls it before
// anything asks for them. argv must live as long as the process, as main's
// does.
void KeepArguments(int argc, char** argv);

}  // namespace platform::posix

#endif  // ZENTROVA_PLATFORM_POSIX_POSIXPROCESS_H_
