#pragma once
#include "runtime/user_face.h"

struct ProcessState;

// What the answer of the replace question means for the run. The question
// comes as a dialog with six buttons, whose results are these:
enum ReplaceButton : int {
  kReplaceYes = 1,
  kReplaceNo = 2,
  kReplaceYesToAll = 3,
  kReplaceRename = 4,
  kReplaceCancel = 5,
  kReplaceNoToAll = 6,
};

// The answer an earlier "to all" answer gives without asking; false when
// the question must be put.
bool standing_replace_answer(const ProcessState& state, ReplaceAnswer* answer);

// The answer for the button pressed, keeping the "to all" answers in state
// and the cancel in its run state. rename: the new name is asked for next
// (and when that is cancelled, the replace question comes back). A result
// that is no button (the dialog could not be shown) keeps the file.
struct ReplaceDecision {
  ReplaceAnswer answer = ReplaceAnswer::keep;
  bool ask_new_name = false;
};
ReplaceDecision decide_replace(int button, ProcessState& state);
