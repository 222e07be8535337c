/*
 * Gives tests messages they can print and compare and a date in byte form; ShowCriticalMessage
 * only appends to the list and does not pass the call on, so nothing waits for a click.
 */
#include "testing/TestEnv.h"

#include <gtest/gtest.h>

#include <ostream>

#include "table/Format.h"

namespace testing_support {

void PrintTo(const Message& message, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(message.title) << ", " << ::testing::PrintToString(message.text) << "}";
}

void MessageRecorder::ShowCriticalMessage(const std::wstring& title, const std::wstring& text) {
  messages_.push_back({title, text});
}

std::string FixedDateBytes() {
  const auto date = dbf::DateBytes(kFixedDate.Year, kFixedDate.Month, kFixedDate.Day);
  return std::string(reinterpret_cast<const char*>(date.data()), date.size());
}

}  // namespace testing_support
