#pragma once
#include <cstdint>

// What a fatal exit needs from the layers above the runtime (the user face
// shows its end state: user_face.h). The file layer installs
// close_all_files; tests and fuzzers replace exit_process so that a fatal
// path can be observed without the process ending. Any hook left null is
// skipped (exit_process falls back to the platform's).
struct FatalHooks {
  bool (*close_all_files)() = nullptr;
  // Must not return; fatal_exit falls back to the platform exit if it does.
  void (*exit_process)(int32_t code) = nullptr;
  // Wipes the passwords and keys the crypt layer holds (it installs this);
  // runs first, so that no secret outlives a fatal end.
  void (*wipe_secrets)() = nullptr;
};

FatalHooks& fatal_hooks();
