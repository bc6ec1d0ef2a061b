#include "shell/headless_face.h"

#include <cstring>

#include "crypt/secure_wipe.h"
#include "platform/process.h"
#include "platform/text.h"
#include "runtime/display_text.h"
#include "shell/process_state.h"

namespace {
constexpr char kPasswordVariable[] = "JAXSFX_PASSWORD";
}  // namespace

HeadlessFace::HeadlessFace() {
#ifndef _WIN32
  // The password of a scripted run is taken out of the environment once, at
  // start-up, into the password holder that the end of the process wipes,
  // so that no program started later inherits it. It is never written
  // anywhere.
  ProcessState& state = process_state();
  platform::take_environment(kPasswordVariable, state.dialog_password, sizeof(state.dialog_password));
  // Bytes that are no UTF-8 would all turn into the same replacement
  // character, so that different passwords would open the same archive.
  if (!platform::is_valid_ansi(state.dialog_password)) {
    secure_wipe(state.dialog_password, sizeof(state.dialog_password));
    platform::write_diagnostic("The password in JAXSFX_PASSWORD is not valid UTF-8 and is not used");
  }
#endif
}

void HeadlessFace::append_line(const char* text, bool error) {
  if (error) {
    platform::write_diagnostic(text);
  } else if (process_state().silent_mode == 0) {
    platform::write_progress_line(text);
  }
}

bool HeadlessFace::ask_password(const char*, char* out, size_t size) {
  const char* password = process_state().dialog_password;
  const size_t n = std::strlen(password);
  if (n == 0 || n >= size) return false;
  std::memcpy(out, password, n + 1);
  return true;
}

ReplaceAnswer HeadlessFace::ask_replace(char*, size_t, int64_t, uint32_t) {
  return process_state().overwrite_all ? ReplaceAnswer::replace : ReplaceAnswer::keep;
}

// The summary after errors, and a destination that cannot be used: one
// diagnostic line per line of the text.
void HeadlessFace::show_error_box(const char* text, const char*) {
  if (text[0] == 0) return;
  char line[kDisplayNameSize];
  const char* start = text;
  for (const char* p = text;; p++) {
    if (*p != '\n' && *p != 0) continue;
    size_t n = static_cast<size_t>(p - start);
    if (n >= sizeof(line)) n = sizeof(line) - 1;
    std::memcpy(line, start, n);
    line[n] = 0;
    char shown[kDisplayNameSize];
    escape_for_display(line, shown, sizeof(shown));
    platform::write_diagnostic(shown);
    if (*p == 0) break;
    start = p + 1;
  }
}
