/*
 * Joins the help text from fixed pieces, the middle one chosen by kWindowBuilt so that the help
 * describes the build it belongs to. The exit statuses and rules are typed out as plain text, so a
 * change to the constants or to the batch check has to be repeated here by hand.
 */
#include "app/posix/Usage.h"

#include "app/posix/WindowProgram.h"

namespace {

// The two forms differ for a path with spaces: zentrova check "a b.dbf" checks a b.dbf, while
// zentrova "check a b.dbf" is split and checks a. The blank line at the end separates this piece
// from the next.
constexpr char kStart[] = R"(Usage: zentrova WORD TABLE [WORD]...
  or:  zentrova "WORD TABLE"
  or:  zentrova [--help | --version]
Check whether a dBASE III table (.dbf) opens, unattended, and write the answer
into the file flag beside the program; without arguments, show a window that
lists a table's structure.

With a command line, zentrova opens and closes the table named by its second
word and writes one byte at offset 0 of the file flag in the program's own
folder: 1 when the table opened, 0 when it did not (fewer than two words, an
empty second word, no such path, a directory, a file shorter than 32 bytes, or
any error). The flag's other bytes stay as they were. The first word can be
anything; words after the table are not examined. With two or more arguments
the table is the second argument, whole, spaces and all; a single argument is
split at every single space. Opening and closing the table stamps today's date
into bytes 1 to 3 of its header and changes no other byte. No display is
needed. A command line of one word names no table: a line on standard error
says so, and the flag gets 0.

)";

// The status 2 here is texts::kNoDisplayStatus.
constexpr char kWindow[] = R"(Without arguments, zentrova replaces itself with zentrova-window, the program
beside it, which shows the window "Zentrova": type a table's path or pick it
with Browse, press Start, and it lists the table's row count, column count and
each column's name, type code and size. Without a display to reach (DISPLAY
and WAYLAND_DISPLAY unset or unreachable) it says so in one line on standard
error and exits with status 2; run it under xvfb-run.
)";

// Describes the branch of ReplaceWithWindowProgram taken when kWindowBuilt is false.
constexpr char kNoWindow[] = R"(This zentrova is built without its window (configured with
-DZENTROVA_WINDOW=OFF): without arguments it says so in one line on standard
error and exits with status 1.
)";

// Starts with a line break, which leaves one blank line after either middle piece. Status 74 is
// kOutputNotWrittenStatus.
constexpr char kEnd[] = R"(
Options:
      --help     print this help and exit
      --version  print the version and exit
Each is an option only as the whole command line: with a word after it, it is
the first word of a check.

Exit status:
  0   the flag was written (the verdict, 1 or 0, is in the flag, not here)
  1   the flag could not be written, not even 0, or the program's own folder
      could not be found (nothing was checked); without arguments, the window
      program could not be started
  2   without arguments: no display to show the window on
  74  the help or the version could not be written
)";

}  // namespace

// The first piece must be a std::string: the conditional yields a plain pointer, and two pointers
// cannot be added.
std::string Usage() { return std::string(kStart) + (kWindowBuilt ? kWindow : kNoWindow) + kEnd; }
