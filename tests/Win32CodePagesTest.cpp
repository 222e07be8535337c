// The Windows suite runs with a Russian system locale, so that the table
// class meets the system's own Windows-1251 and CP866 conversions.

#include <gtest/gtest.h>

#include "../platform/win32/Win32.h"

namespace {

TEST(Win32CodePagesTest, RunsWithTheRussianCodePages) {
  EXPECT_EQ(1251u, ::GetACP());
  EXPECT_EQ(866u, ::GetOEMCP());
}

}  // namespace
