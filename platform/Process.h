// The services only the programs use: the command line, the program's
// own folder, the look-up of any path, the names of files found on disk
// and the end of the process. One implementation
// per platform lives in platform/posix and platform/win32, in the target
// zentrova_process; the table class uses none of them.

#ifndef ZENTROVA_PLATFORM_PROCESS_H_
#define ZENTROVA_PLATFORM_PROCESS_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// The arguments the program was started with, after its own name: on
// Windows one, the text that follows the name in the process's command
// line; on Linux those main received, each whole (see
// posix/PosixProcess.h), none when there are none.
std::vector<std::wstring> CommandLineArguments();

// The folder that holds the running executable. Throws std::system_error
// when the system cannot tell (on Linux: /proc/self/exe cannot be read, or
// the path is longer than the system takes); it never guesses, and never
// takes the working folder for it.
std::wstring ProgramFolder();

// A file in folder.
std::wstring FileInFolder(const std::wstring& folder, const std::wstring& name);

// True when anything, file or directory, exists at path. The name is taken
// literally; one that holds a zero character names nothing.
bool PathExists(const std::wstring& path);

// The name of a file as the file services take it, from the system's own
// form of it: on Linux its bytes decoded as UTF-8 (bytes that are not UTF-8
// come back to themselves), on Windows the wide name as it is.
std::wstring FileName(const std::filesystem::path& path);

// The system's own form of a name FileName gave, which names the same
// file: FileName's inverse.
std::filesystem::path SystemPath(const std::wstring& name);

// A name FileName gave, as the reports show it: on Linux the system's own
// bytes, as they are on disk; on Windows UTF-8 (a UTF-16 surrogate without
// its pair, which UTF-8 cannot hold, as U+FFFD).
std::string NameBytes(std::wstring_view name);

#ifndef _WIN32
// The bytes Linux takes for a name or a text handed to another program:
// its UTF-8, where a name FileName decoded gets its own bytes back.
std::string SystemBytes(std::wstring_view text);

// Replaces the process by the program at path (bytes as SystemBytes gives
// them), started without arguments in the same environment. Returns only
// when it cannot, with the reason.
std::error_code ReplaceProcess(const std::string& path);

// Runs the program at path with arguments (each whole, bytes as
// SystemBytes gives them) in the same environment and waits for it to
// end. True when it started and ended with exit status 0.
bool RunProgram(const std::string& path, const std::vector<std::string>& arguments);
#endif

// True when standard error is a terminal (a console on Windows).
bool StandardErrorIsTerminal();

// True when standard output goes to that same terminal (on Windows, both
// to the process's console).
bool StandardOutputIsOnThatTerminal();

// Makes the C library's standard output pass its bytes on as they are
// (Windows would turn each "\n" into "\r\n"); nothing to do on Linux.
void KeepStandardOutputBytes();

// Gives the calling thread a table of open files of its own where the
// system keeps one per process (Linux), so that its opens and closes wait
// for no other thread's. What is open at the call stays open in both; what
// the thread opens afterwards is its own and must be closed by it. Where
// the system cannot, or keeps no such table (Windows), nothing changes.
void OwnFileTable();

// The system's words for error, in UTF-8, on one line.
std::string SystemMessage(const std::error_code& error);

// Ends the process at once with exit status Status.
[[noreturn]] void EndProcess(int Status);

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_PROCESS_H_
