// The env in use: wrappers take its place one inside the other, pass on
// what they do not change, and give the place back as they end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Env.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::FixedDateEnv;
using testing_support::kFixedDate;
using testing_support::Message;
using testing_support::MessageRecorder;

bool SameDate(const platform::Date& a, const platform::Date& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

TEST(EnvTest, WrappersNestAndGiveBackTheEnvBeforeThem) {
  EXPECT_EQ(&platform::NativeEnv(), &platform::CurrentEnv());
  {
    FixedDateEnv today;
    EXPECT_EQ(&today, &platform::CurrentEnv());
    {
      MessageRecorder recorder;
      EXPECT_EQ(&recorder, &platform::CurrentEnv());
      // The recorder leaves the date to the env it wraps.
      EXPECT_TRUE(SameDate(kFixedDate, platform::CurrentEnv().LocalDate()));
      platform::CurrentEnv().ShowCriticalMessage(L"title", L"text");
      EXPECT_EQ(std::vector<Message>({{L"title", L"text"}}), recorder.messages());
    }
    EXPECT_EQ(&today, &platform::CurrentEnv());
  }
  EXPECT_EQ(&platform::NativeEnv(), &platform::CurrentEnv());
  EXPECT_FALSE(SameDate(kFixedDate, platform::CurrentEnv().LocalDate()));
}

// Threads reading one open file at once each get the bytes at their own
// offsets: no read moves another's.
TEST(EnvTest, ThreadsReadOneFileAtTheirOwnOffsets) {
  testing_support::TempDir dir;
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 / 4096);
  testing_support::WriteFile(dir / "t.bin", bytes);
  const std::unique_ptr<platform::File> file =
      platform::NativeEnv().Open(testing_support::Wide(dir / "t.bin"), platform::OpenMode::kReadOnly);
  std::vector<int> wrong(4);
  {
    std::vector<std::jthread> readers;
    for (size_t t = 0; t < wrong.size(); ++t) {
      readers.emplace_back([&, t] {
        char got[4096];
        for (size_t i = 0; i < 500; ++i) {
          const size_t offset = (t * 977 + i * 4099) % (bytes.size() - sizeof(got));
          if (file->ReadAt(offset, got, sizeof(got)) != sizeof(got) ||
              bytes.compare(offset, sizeof(got), got, sizeof(got)) != 0) {
            ++wrong[t];
          }
        }
      });
    }
  }
  EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

}  // namespace
