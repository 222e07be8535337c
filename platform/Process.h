// The services only the programs use: the command line, the program's
// own folder, the look-up of any path, whether a file may be written, the
// names of files found on disk and the end of the process. One implementation
// per platform lives in platform/posix and platform/win32, in the target
// zentrova_platform; the table class uses none of them.

#ifndef ZENTROVA_PLATFORM_PROCESS_H_
#define ZENTROVA_PLATFORM_PROCESS_H_

#include <filesystem>
#include <string>

namespace platform {

// The text after the program's name on its command line.
std::wstring CommandLineText();

// The folder that holds the running executable, and a file in it.
std::wstring ProgramFolder();
std::wstring FileInFolder(const std::wstring& folder, const std::wstring& name);

// True when anything, file or directory, exists at path. The name is taken
// literally; one that holds a zero character names nothing.
bool PathExists(const std::wstring& path);

// True when the calling process may open path for writing: on Linux the
// system's access test, on Windows a file without the read-only attribute.
bool MayWrite(const std::wstring& path);

// The name of a file as the file services take it, from the system's own
// form of it: on Linux its bytes decoded as UTF-8 (bytes that are not UTF-8
// come back to themselves), on Windows the wide name as it is.
std::wstring FileName(const std::filesystem::path& path);

// Ends the process at once with exit status 0.
[[noreturn]] void EndProcess();

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_PROCESS_H_
