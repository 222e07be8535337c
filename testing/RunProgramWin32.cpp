// Child processes on Windows: CreateProcessW, with standard output and error
// going to files.

#include "testing/RunProgramWin32.h"

#include <string>
#include <utility>

#include "platform/CodePages.h"
#include "platform/win32/Win32.h"
#include "testing/TestSupport.h"

namespace testing_support {

namespace {

using platform::win32::ScopedHandle;
using platform::win32::WindowsError;

// Throws the last error; read first, as naming the path calls the system.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& path) {
  const DWORD code = ::GetLastError();
  // The parentheses make a std::string first; two plain character pointers cannot be added.
  throw WindowsError(what + (" " + path.string()), code);
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  // The program reads the text after its name as it stands, so the
  // arguments are joined with single spaces and not quoted.
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  for (const std::string& arg : args) command_line += L" " + platform::AnsiToUnicode(arg);
  return RunCommandLine(program, std::move(command_line));
}

ProgramResult RunCommandLine(const std::filesystem::path& program, std::wstring command_line) {
  // Without a limit or a callback, the wait below is a single one that lasts until the program
  // ends.
  return RunCommandLineWith(program, std::move(command_line), RunOptions{.timeout_ms = INFINITE});
}

// Runs the command line as given and waits in steps, calling while_running before each step when
// it is set. Past the time limit the process is ended and the exit code is -1; what it wrote until
// then is still returned. Failures to create the files, start the program or wait for it are
// thrown.
ProgramResult RunCommandLineWith(const std::filesystem::path& program, std::wstring command_line,
                                 const RunOptions& options) {
  TempDir dir;
  const std::filesystem::path err_path = dir / "stderr";
  const std::filesystem::path out_path = dir / "stdout";
  ProgramResult result{};
  {
    // The child can use the two file handles only if they are inheritable and CreateProcessW is
    // told to pass handles on; both are needed.
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    ScopedHandle err(::CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!err.valid()) Fail("cannot create", err_path);
    ScopedHandle out(::CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) Fail("cannot create", out_path);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    // A copy, because lpDesktop takes a pointer to writable text. It has to live until
    // CreateProcessW returns.
    std::wstring desktop = options.desktop;
    if (!desktop.empty()) startup.lpDesktop = desktop.data();
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the string taken by value and passed
    // through data().
    if (::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &process) == 0) {
      Fail("cannot start", program);
    }
    // The caller owns both handles that CreateProcessW returns, the thread's too, though it is not
    // used here.
    const ScopedHandle process_handle(process.hProcess);
    const ScopedHandle thread_handle(process.hThread);
    DWORD waited = 0;
    DWORD state = WAIT_TIMEOUT;
    const DWORD step = options.while_running ? 50 : options.timeout_ms;
    // The time is counted in whole steps and leaves out what the callback takes. With a callback
    // and a limit of 120 ms, the waits end at 50, 100 and 150. A limit of 0 skips the loop, and
    // the state set above then counts as a timeout.
    while (state == WAIT_TIMEOUT && (options.timeout_ms == INFINITE || waited < options.timeout_ms)) {
      if (options.while_running) options.while_running(process.dwProcessId);
      state = ::WaitForSingleObject(process.hProcess, step);
      waited += step;
    }
    DWORD exit_code = 0;
    if (state == WAIT_TIMEOUT) {
      ::TerminateProcess(process.hProcess, 1);
      ::WaitForSingleObject(process.hProcess, INFINITE);
      result.exit_code = -1;
    } else if (state != WAIT_OBJECT_0 || ::GetExitCodeProcess(process.hProcess, &exit_code) == 0) {
      Fail("cannot wait for", program);
    } else {
      // Codes above 2^31 - 1 turn negative: 0xC0000005, an access violation, becomes -1073741819.
      result.exit_code = static_cast<int>(exit_code);
    }
  }
  // Read only after the block above has closed this process's writing handles, and after the
  // program has ended.
  result.standard_error = ReadFile(err_path);
  result.standard_output = ReadFile(out_path);
  return result;
}

}  // namespace testing_support
