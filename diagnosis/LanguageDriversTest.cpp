// The table of language drivers: one entry per byte, in order, each with
// its code page and name, and FoxPro's one mark per code page.

#include <gtest/gtest.h>

#include <map>

#include "diagnosis/LanguageDrivers.h"
#include "diagnosis/Names.h"

namespace {

TEST(LanguageDriversTest, EachByteOnceInOrderWithItsCodePageAndName) {
  // Starting from 0 rules out an entry for byte 0, and the strict comparison catches duplicates as
  // well as disorder, which would break the binary search in FindLanguageDriver.
  int previous = 0;
  std::map<int, int> fox_marks;  // code page, FoxPro bytes of it
  for (const inspect::LanguageDriver& d : inspect::LanguageDrivers()) {
    EXPECT_GT(d.Byte, previous) << int{d.Byte};
    previous = d.Byte;
    EXPECT_GT(d.CodePage, 0) << int{d.Byte};
    EXPECT_FALSE(d.Name.empty()) << int{d.Byte};
    // Compares addresses: the lookup must return the table's own entry, not an equal one.
    EXPECT_EQ(&d, inspect::FindLanguageDriver(d.Byte)) << int{d.Byte};
    EXPECT_EQ(d.CodePage, inspect::CodePage(d.Byte)) << int{d.Byte};
    if (d.FoxPro) ++fox_marks[d.CodePage];
  }
  // Only marked code pages get into the map, so 1257, which has no FoxPro byte, passes; 1252 has
  // four entries but counts one, 0x03.
  for (const auto& [code_page, marks] : fox_marks) EXPECT_EQ(1, marks) << code_page;
}

TEST(LanguageDriversTest, WhatReadersInWideUseKnow) {
  struct Case {
    uint8_t byte;
    int code_page;
    const char* name;
  };
  const Case cases[] = {
      {0x01, 437, "U.S. MS-DOS"},
      {0x03, 1252, "Windows ANSI"},
      {0x13, 932, "Japanese Shift-JIS"},
      {0x1B, 437, "English OEM (US)"},
      {0x26, 866, "Russian OEM"},
      {0x57, 1252, "ANSI (current code page)"},
      {0x58, 1252, "Western European ANSI"},
      {0x65, 866, "Russian MS-DOS"},
      {0x7B, 932, "Japanese Windows"},
      {0xC9, 1251, "Russian Windows"},
      {0xCC, 1257, "Baltic Windows"},
  };
  for (const Case& c : cases) {
    const inspect::LanguageDriver* d = inspect::FindLanguageDriver(c.byte);
    // Stops the test here on a null result, before d is dereferenced below.
    ASSERT_NE(nullptr, d) << int{c.byte};
    EXPECT_EQ(c.code_page, d->CodePage) << int{c.byte};
    EXPECT_EQ(c.name, d->Name) << int{c.byte};
  }
  // 0x00 lies before the first entry, 0x05, 0x20 and 0x99 fall in gaps (0x05 lands on 0x08 and
  // mismatches), and 0xFF runs off the end.
  for (const int unknown : {0x00, 0x05, 0x20, 0x99, 0xFF}) {
    const auto byte = static_cast<uint8_t>(unknown);
    EXPECT_EQ(nullptr, inspect::FindLanguageDriver(byte)) << unknown;
    EXPECT_EQ(0, inspect::CodePage(byte)) << unknown;
  }
}

}  // namespace
