// Files kept in memory, one byte string each, for the fuzz targets: an env
// whose files need no system call per read or write and no file-size limit
// on the process to keep far writes small. Every other service is passed
// on to the env in use before it.
//
// It keeps the platform's contract: a read past the end gives fewer bytes,
// a write past the end grows the file with zero bytes in between, a file
// opened for reading only refuses writes and a new length, a path with a
// zero character names no file. Files may not pass a size cap: a
// write that would end beyond it writes the part below the cap and then
// throws std::system_error (file too large), as a write under the system's
// file-size limit does; so does a length set beyond it, which changes
// nothing.

#ifndef ZENTROVA_TESTING_MEMORYFILESENV_H_
#define ZENTROVA_TESTING_MEMORYFILESENV_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Env.h"

namespace fuzz_support {

class MemoryFilesEnv final : public platform::EnvWrapper {
 public:
  explicit MemoryFilesEnv(uint64_t size_cap);

  // The file's bytes, created when missing. Open files of that name see
  // the new content.
  void Put(const std::wstring& path, const std::string& bytes);

  // The file's bytes; std::system_error when there is no such file.
  const std::string& Content(const std::wstring& path) const;

  std::unique_ptr<platform::File> Open(const std::wstring& path, platform::OpenMode mode) override;
  bool IsNormalFile(const std::wstring& path) override;

 private:
  class MemoryFile;
  using SharedBytes = std::shared_ptr<std::string>;

  // The file's bytes, or nullptr when there is no such file.
  std::string* Find(const std::wstring& path) const;

  uint64_t size_cap_;
  std::map<std::wstring, SharedBytes> files_;
};

}  // namespace fuzz_support

#endif  // ZENTROVA_TESTING_MEMORYFILESENV_H_
