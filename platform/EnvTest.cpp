// The env in use: wrappers take its place one inside the other, pass on
// what they do not change, and give the place back as they end.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Env.h"
#include "testing/TestEnv.h"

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

}  // namespace
