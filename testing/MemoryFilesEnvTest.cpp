// The fuzz targets' env of files in memory against the platform's own: the
// same steps on both must be seen the same way. Its size cap is tested
// against a real file-size limit in MemoryFilesCapTest.cpp.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Env.h"
#include "testing/MemoryFilesEnv.h"
#include "testing/TestSupport.h"

namespace {

using fuzz_support::MemoryFilesEnv;
using platform::Env;
using platform::OpenMode;
using testing_support::TempDir;
using testing_support::Wide;

// Far above the offsets the cases write successfully, so the cap plays no part in them. The offset
// of 2^63 is refused before the cap is looked at.
constexpr uint64_t kNoCap = uint64_t{1} << 40;

// What a step saw, one line per observation.
using Transcript = std::vector<std::string>;

// The buffer starts as '#' and is cut to the count ReadAt returns. A '#' in the transcript
// therefore means that ReadAt claimed bytes it did not fill, while zeros came from the file.
std::string Read(platform::File& file, uint64_t offset, size_t count) {
  std::string bytes(count, '#');
  bytes.resize(file.ReadAt(offset, bytes.data(), count));
  return "read " + std::to_string(count) + " at " + std::to_string(offset) + ": [" + bytes + "]";
}

// Records only that a system_error was thrown, not its code or text, so the two envs may differ in
// those. An exception of another type passes through and fails the test.
std::string Attempt(const std::function<void()>& step) {
  try {
    step();
    return "done";
  } catch (const std::system_error&) {
    return "system_error";
  }
}

// The steps run once per env, and the transcripts are compared as text. They should therefore
// record nothing that differs by env, such as an error message.
struct ContractCase {
  const char* name;
  std::function<void(Env& env, const std::wstring& path, Transcript& seen)> steps;
};

const ContractCase kContractCases[] = {
    {"reads past the end give fewer bytes and writes past it fill with zeros",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       auto file = env.Open(path, OpenMode::kCreate);
       seen.push_back("length " + std::to_string(file->Length()));
       file->WriteAt(0, "hello", 5);
       // Leaves bytes 5 to 7 unwritten, so the length becomes 10 with three zeros in the gap.
       file->WriteAt(8, "XY", 2);
       seen.push_back("length " + std::to_string(file->Length()));
       seen.push_back(Read(*file, 0, 20));
       // Straddles the gap and the data: one zero, then X.
       seen.push_back(Read(*file, 7, 2));
       // Starts exactly at the end, the border case between a short read and an empty one; both
       // this and the far read below give no bytes.
       seen.push_back(Read(*file, 10, 4));
       seen.push_back(Read(*file, 1000, 4));
       file->WriteAt(2, "LL", 2);
       // An overwrite in the middle must change neither the length nor the tail: "heLLo", three
       // zeros, "XY".
       seen.push_back(Read(*file, 0, 10));
     }},
    {"a missing file cannot be opened as existing and is no file",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       seen.push_back(Attempt([&] { env.Open(path, OpenMode::kExisting); }));
       seen.push_back(env.IsNormalFile(path) ? "file" : "no file");
     }},
    {"a name with a zero character names no file",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       // The zero is built by count, because a literal passed as a plain pointer would end at it.
       const std::wstring zero = path + std::wstring(1, L'\0') + L"x";
       seen.push_back(Attempt([&] { env.Open(zero, OpenMode::kCreate); }));
       seen.push_back(env.IsNormalFile(zero) ? "file" : "no file");
       // Looks for the name cut off at the zero: an env that handed the path on as a C string
       // would have created this file.
       seen.push_back(env.IsNormalFile(path) ? "file" : "no file");
       seen.push_back(Attempt([&] { env.Open(L"", OpenMode::kCreate); }));
     }},
    {"opening to create keeps what a file holds",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       // The handle is a temporary and is gone at the end of the statement, so the opens below
       // find the file with no handle left on it.
       env.Open(path, OpenMode::kCreate)->WriteAt(0, "kept", 4);
       seen.push_back(env.IsNormalFile(path) ? "file" : "no file");
       seen.push_back(Read(*env.Open(path, OpenMode::kCreate), 0, 8));
       seen.push_back(Read(*env.Open(path, OpenMode::kExisting), 0, 8));
     }},
    {"setting the length cuts and extends with zeros, seen by every handle",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       auto file = env.Open(path, OpenMode::kCreate);
       auto other = env.Open(path, OpenMode::kExisting);
       file->WriteAt(0, "abcdefgh", 8);
       file->Truncate(3);
       seen.push_back(Read(*other, 0, 8));
       // Cutting to 3 and growing to 6 must give "abc" and three zeros; the old "def" may not come
       // back.
       file->Truncate(6);
       seen.push_back(Read(*other, 0, 8));
       seen.push_back("length " + std::to_string(file->Length()));
     }},
    {"a closed file keeps what was written",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       auto file = env.Open(path, OpenMode::kCreate);
       file->WriteAt(0, "kept", 4);
       seen.push_back(Attempt([&] { file->Close(); }));
       seen.push_back(Read(*env.Open(path, OpenMode::kExisting), 0, 8));
     }},
    {"a file opened for reading only refuses writes and a new length",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       env.Open(path, OpenMode::kCreate)->WriteAt(0, "kept", 4);
       auto file = env.Open(path, OpenMode::kReadOnly);
       seen.push_back(Attempt([&] { file->WriteAt(0, "x", 1); }));
       seen.push_back(Attempt([&] { file->Truncate(1); }));
       // Shows that the two refused calls left the content as it was, not merely that they threw.
       seen.push_back(Read(*file, 0, 8));
     }},
    {"two handles of one file see each other's writes",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       auto first = env.Open(path, OpenMode::kCreate);
       auto second = env.Open(path, OpenMode::kExisting);
       first->WriteAt(0, "one", 3);
       second->WriteAt(3, "two", 3);
       // Both handles must read "onetwo", whichever of them wrote each half.
       seen.push_back(Read(*first, 0, 10));
       seen.push_back(Read(*second, 0, 10));
     }},
    {"offsets beyond 2^63 - 1 are refused",
     [](Env& env, const std::wstring& path, Transcript& seen) {
       auto file = env.Open(path, OpenMode::kCreate);
       char byte = 0;
       // 2^63 is the first offset that a signed 64-bit number cannot hold. The length recorded
       // afterwards shows that the refused write did not grow the file.
       seen.push_back(Attempt([&] { file->ReadAt(uint64_t{1} << 63, &byte, 1); }));
       seen.push_back(Attempt([&] { file->WriteAt(uint64_t{1} << 63, "x", 1); }));
       seen.push_back("length " + std::to_string(file->Length()));
     }},
};

// The platform's own files supply the expected transcript, so no case spells out its results. Each
// case gets a fresh folder, and both envs are given the same path. The file the native run leaves
// on disk does not disturb the second run, since the env in memory looks names up only in its own
// map.
TEST(MemoryFilesEnvTest, SeesWhatThePlatformsOwnFilesSee) {
  for (const ContractCase& c : kContractCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::wstring path = Wide(dir / "t.dbf");
    Transcript native;
    c.steps(platform::NativeEnv(), path, native);
    MemoryFilesEnv memory(kNoCap);
    Transcript in_memory;
    c.steps(memory, path, in_memory);
    EXPECT_EQ(in_memory, native);
  }
}

TEST(MemoryFilesEnvTest, PutReplacesWhatOpenFilesSee) {
  MemoryFilesEnv memory(kNoCap);
  memory.Put(L"t", "old content");
  auto file = memory.Open(L"t", OpenMode::kExisting);
  memory.Put(L"t", "new");
  // The handle was opened on 11 bytes and must now see 3, with nothing left of the longer content.
  EXPECT_EQ(Read(*file, 0, 20), "read 20 at 0: [new]");
  file->WriteAt(4, "x", 1);
  // Writing at 4 in a file of 3 bytes leaves one zero at index 3. The length of 5 is passed
  // because the literal would otherwise end at that zero.
  EXPECT_EQ(memory.Content(L"t"), std::string("new\0x", 5));
  EXPECT_THROW(memory.Content(L"missing"), std::system_error);
}

}  // namespace
