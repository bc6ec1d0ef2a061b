/*
 * Turns the replace question into an answer for one file: standing_replace_answer gives the
 * remembered to-all answer, overwrite_all before skip_all, while decide_replace maps a pressed
 * button and stores new to-all answers and a cancel in ProcessState.
 */
#include "shell/replace_decision.h"

#include "shell/process_state.h"

bool standing_replace_answer(const ProcessState& state, ReplaceAnswer* answer) {
  if (state.overwrite_all) {
    *answer = ReplaceAnswer::replace;
    return true;
  }
  if (state.skip_all) {
    *answer = ReplaceAnswer::keep;
    return true;
  }
  return false;
}

ReplaceDecision decide_replace(int button, ProcessState& state) {
  ReplaceDecision decision;
  switch (button) {
    case kReplaceYesToAll:
      state.overwrite_all = true;
      decision.answer = ReplaceAnswer::replace;
      break;
    case kReplaceYes:
      decision.answer = ReplaceAnswer::replace;
      break;
    // No to all leaves the default keep answer; only skip_all changes.
    case kReplaceNoToAll:
      state.skip_all = true;
      break;
    case kReplaceRename:
      decision.answer = ReplaceAnswer::rename;
      decision.ask_new_name = true;
      break;
    case kReplaceCancel:
      state.run_state = 1;
      decision.answer = ReplaceAnswer::cancel;
      break;
    default:  // No, or no answer at all: the existing file stays
      break;
  }
  return decision;
}
