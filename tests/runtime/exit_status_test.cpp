/*
 * Checks how the run keeps its exit status: set_code folds each code into one global status by
 * precedence, fatal_exit throws FatalExit after closing files and waiting, and each fatal report
 * records one message and sets its code before throwing. The status and the recorded messages are
 * shared, so cases reset them before they start.
 */
#include "runtime/exit_status.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/error_reports.h"
#include "runtime/fatal_hooks.h"
#include "platform/resources.h"
#include "runtime/message_ids.h"
#include "tests/support/test_hooks.h"

namespace {

struct PrecedenceCase {
  std::vector<int> codes;
  int expected;
};

TEST(ExitStatus, PrecedenceRules) {
  // Traced: {3, 9, 3} gives 3, as 9 replaces the CRC code and the second 3 then replaces 9; {255,
  // 2} stays 255, but {255, 8} moves to 8.
  const PrecedenceCase cases[] = {
      {{}, 0},        {{1}, 1},        {{3, 1}, 3},  // a warning never replaces another code
      {{1, 2}, 2},                                   // fatal replaces a warning
      {{3, 2}, 3},                                   // but not a CRC error
      {{3, 9}, 9},                                   // other codes always replace
      {{3, 9, 3}, 3}, {{5, 255}, 5},                 // a user break keeps the earlier code
      {{255}, 255},   {{255, 1}, 255}, {{255, 2}, 255}, {{255, 8}, 8}, {{2, 1}, 2},
  };
  for (const PrecedenceCase& c : cases) {
    // The status is global, so without this reset each case would start from the previous case's
    // code and count.
    reset_exit_status();
    for (int code : c.codes) set_code(code);
    EXPECT_EQ(exit_status().code, c.expected) << "sequence of " << c.codes.size();
    // The count grows with every call, even calls whose code lost on precedence.
    EXPECT_EQ(exit_status().count, static_cast<int>(c.codes.size()));
  }
}

TEST(ExitStatus, FatalExitEndsWithItsOwnCode) {
  set_code(kExitCrc);
  try {
    fatal_exit(kExitUserBreak);
    FAIL() << "fatal_exit returned";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  // The thrown code is 255 while the kept status stays the CRC code, just as a user break keeps an
  // earlier code in the table above.
  EXPECT_EQ(exit_status().code, kExitCrc);
}

// The hooks below are lambdas without captures, so they report through these globals.
bool g_closed_files = false;
bool g_waited = false;

TEST(ExitStatus, FatalExitClosesFilesThenWaits) {
  g_closed_files = g_waited = false;
  fatal_hooks().close_all_files = [] {
    g_closed_files = true;
    return true;
  };
  // g_waited copies g_closed_files, so it ends true only if the files were closed before the wait
  // ran.
  test_answers().wait_after_fatal_error = [] { g_waited = g_closed_files; };
  EXPECT_THROW(fatal_exit(kExitFatal), FatalExit);
  EXPECT_TRUE(g_closed_files);
  EXPECT_TRUE(g_waited);
  fatal_hooks().close_all_files = nullptr;
}

struct FatalReportCase {
  void (*report)();
  int message_id;
  int code;
};

TEST(ErrorReports, FatalReportsWriteTheirMessageAndCode) {
  const FatalReportCase cases[] = {
      {[] { fatal_read_error("a.bin"); }, kMsgReadError, kExitFatal},
      {[] { fatal_write_error("a.bin"); }, kMsgWriteError, kExitWrite},
      {[] { fatal_close_error(); }, kMsgCloseError, kExitFatal},
      {[] { fatal_seek_error("a.bin"); }, kMsgSeekError, kExitFatal},
      {[] { fatal_out_of_memory(); }, kMsgOutOfMemory, kExitMemory},
  };
  for (const FatalReportCase& c : cases) {
    reset_test_hooks();
    try {
      c.report();
      FAIL() << "report returned";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.code, c.code);
    }
    ASSERT_EQ(reported_messages().size(), 1u);
    EXPECT_EQ(reported_messages()[0].id, c.message_id);
    EXPECT_EQ(exit_status().code, c.code);
#ifndef _WIN32
    // An error that ends the run never goes without a text.
    char text[256];
    EXPECT_GT(platform::load_string(c.message_id, text, sizeof(text)), 0) << c.message_id;
#endif
  }
  // Out of memory is written even while the dialog is closing.
  EXPECT_TRUE(reported_messages()[0].forced);
}

TEST(ErrorReports, OpenAndCreateReportsLeaveTheCodeToTheCaller) {
  report_open_error("x.txt");
  report_create_error("y.txt");
  ASSERT_EQ(reported_messages().size(), 2u);
  EXPECT_EQ(reported_messages()[0].id, kMsgCannotOpen);
  EXPECT_EQ(reported_messages()[0].arg, "x.txt");
  EXPECT_EQ(reported_messages()[1].id, kMsgCannotCreate);
  EXPECT_EQ(exit_status().code, 0);
  EXPECT_EQ(exit_status().count, 0);
}

}  // namespace
