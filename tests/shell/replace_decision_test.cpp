/*
 * Checks how a reply to the replace dialog becomes a decision and updates the shared ProcessState.
 * decide_replace maps a button id to an answer and to whether a new name must be asked. Its to-all
 * buttons set overwrite_all or skip_all, and Cancel sets run_state to 1. Any id it does not know,
 * including 0 and -1, gives keep and touches no state. standing_replace_answer then reports a
 * standing answer from those flags without asking again.
 */
#include "shell/replace_decision.h"

#include <gtest/gtest.h>

#include "shell/process_state.h"

namespace {

struct ButtonCase {
  int button;
  ReplaceAnswer answer;
  bool ask_new_name;
  bool overwrite_all;
  bool skip_all;
  int run_state;
};

TEST(ReplaceDecision, EachButton) {
  const ButtonCase cases[] = {
      {kReplaceYes, ReplaceAnswer::replace, false, false, false, 0},
      {kReplaceNo, ReplaceAnswer::keep, false, false, false, 0},
      {kReplaceYesToAll, ReplaceAnswer::replace, false, true, false, 0},
      {kReplaceNoToAll, ReplaceAnswer::keep, false, false, true, 0},
      {kReplaceRename, ReplaceAnswer::rename, true, false, false, 0},
      {kReplaceCancel, ReplaceAnswer::cancel, false, false, false, 1},
      {0, ReplaceAnswer::keep, false, false, false, 0},  // the dialog could not be shown
      {-1, ReplaceAnswer::keep, false, false, false, 0},
      {7, ReplaceAnswer::keep, false, false, false, 0},
  };
  for (const ButtonCase& c : cases) {
    // A fresh ProcessState for each case keeps one button's flags from carrying into the next.
    ProcessState state;
    const ReplaceDecision decision = decide_replace(c.button, state);
    EXPECT_EQ(decision.answer, c.answer) << c.button;
    EXPECT_EQ(decision.ask_new_name, c.ask_new_name) << c.button;
    EXPECT_EQ(state.overwrite_all, c.overwrite_all) << c.button;
    EXPECT_EQ(state.skip_all, c.skip_all) << c.button;
    EXPECT_EQ(state.run_state, c.run_state) << c.button;
  }
}

TEST(ReplaceDecision, ToAllAnswersStandWithoutAsking) {
  ProcessState state;
  ReplaceAnswer answer = ReplaceAnswer::cancel;
  // With neither flag set it returns false and leaves the output as it was.
  EXPECT_FALSE(standing_replace_answer(state, &answer));
  EXPECT_EQ(answer, ReplaceAnswer::cancel);  // untouched

  decide_replace(kReplaceYesToAll, state);
  ASSERT_TRUE(standing_replace_answer(state, &answer));
  EXPECT_EQ(answer, ReplaceAnswer::replace);

  ProcessState skipping;
  decide_replace(kReplaceNoToAll, skipping);
  ASSERT_TRUE(standing_replace_answer(skipping, &answer));
  EXPECT_EQ(answer, ReplaceAnswer::keep);

  // A plain Yes or No holds for its own file only.
  for (int button : {kReplaceYes, kReplaceNo, kReplaceRename}) {
    // Rename, like Yes and No, leaves both to-all flags clear.
    ProcessState once;
    decide_replace(button, once);
    EXPECT_FALSE(standing_replace_answer(once, &answer)) << button;
  }
}

}  // namespace
