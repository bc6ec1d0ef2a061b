#pragma once
#include <gtest/gtest.h>

#include "runtime/dbcs_table.h"

// A double-byte code page built by hand for the length of a test: lead bytes
// 0x81..0x9F, whose trail bytes may be any byte, "@" and the backslash (0x5C)
// among them. The table the process had comes back afterwards.
class HandMadeDoubleByteCodePage : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = dbcs_table();
    DbcsTable& t = dbcs_table();
    t = DbcsTable{};
    for (int c = 0x81; c <= 0x9F; c++) t.lead[c] = true;
    t.multibyte = true;
  }
  void TearDown() override { dbcs_table() = saved_; }

 private:
  DbcsTable saved_;
};
