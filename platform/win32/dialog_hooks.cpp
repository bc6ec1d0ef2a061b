/*
 * One process-wide DialogHooks, constructed on the first call.
 */
#include "platform/dialog_hooks.h"

namespace platform {
DialogHooks& dialog_hooks() {
  static DialogHooks hooks;
  return hooks;
}
}  // namespace platform
