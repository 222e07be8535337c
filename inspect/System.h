// What the inspection asks of the system beyond the table class's files:
// folders listed, a list of paths read, the system's words for an error,
// and standard output.
// One implementation per platform lives in posix/ and win32/.

#ifndef ZENTROVA_INSPECT_SYSTEM_H_
#define ZENTROVA_INSPECT_SYSTEM_H_

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace inspect {

// One entry of a folder.
struct FolderEntry {
  std::filesystem::path::string_type Name;
  bool IsDirectory = false;   // a directory itself, not a link to one
  bool IsNormalFile = false;  // a normal file itself, not a link to one
  std::error_code Error;      // set when what the entry is could not be found out
};

// Adds the entries of folder to entries, "." and ".." left out, in no
// particular order. The folder is read without updating its access time
// where the system permits. Returns the error that kept it from listing
// the folder, or from listing it to the end; entries then holds those it
// could list.
std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

// Reads all of the file at path into bytes, or all of standard input.
// Returns the error that kept it from reading to the end.
std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
std::error_code ReadStandardInput(std::string& bytes);

// Gives the calling thread a table of open files of its own where the
// system keeps one per process (Linux), so that its opens and closes wait
// for no other thread's. What is open at the call stays open in both; what
// the thread opens afterwards is its own and must be closed by it. Where
// the system cannot, or keeps no such table (Windows), nothing changes.
void OwnFileTable();

// The system's words for error, in UTF-8, on one line.
std::string SystemMessage(const std::error_code& error);

// The process's standard output, as the reports leave: held in a buffer
// and written a piece at a time, every write checked. After a failure
// nothing more is written.
class Output {
 public:
  virtual ~Output() = default;

  // Adds text, which is written out whole with the piece it ends; false
  // once a write has failed.
  bool Write(std::string_view text);

  // Writes out what is held and closes standard output; false when this
  // or any write before failed.
  bool Close();

  // The first failure; empty while there was none.
  const std::error_code& Failure() const { return failure_; }

 protected:
  // Writes all of bytes.
  virtual std::error_code Put(std::string_view bytes) = 0;

  // Closes standard output.
  virtual std::error_code End() = 0;

  // Records error as the first failure.
  void Fail(const std::error_code& error) {
    if (!failure_) failure_ = error;
  }

 private:
  bool Flush();

  std::string held_;
  std::error_code failure_;
};

// The process's standard output. On Linux standard input, output and
// error are made to stay taken (by /dev/null when closed), so that no file
// opened later gets their numbers; a closed standard output is a failure
// from the start.
std::unique_ptr<Output> StandardOutput();

}  // namespace inspect

#endif  // ZENTROVA_INSPECT_SYSTEM_H_
