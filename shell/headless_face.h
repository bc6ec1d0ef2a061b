#pragma once
#include "shell/installer_face.h"

// The installation without a window, for silent and scripted runs and for
// systems without dialogs. Error lines go to the diagnostic output, other
// lines (when not silent) to standard output. Nobody answers questions: the
// replace question takes the script's Overwrite answer (replace all) or
// keeps the existing file; a password comes only from the environment
// variable JAXSFX_PASSWORD, and only on POSIX systems; a next volume that is
// not found beside the current one is absent; a license or a TempMode
// question that must be shown is declined, which cancels the installation
// (a silent switch on the command line skips both).
class HeadlessFace : public InstallerFace {
 public:
  // Takes the password out of the environment (POSIX).
  HeadlessFace();

  void append_line(const char* text, bool error) override;
  bool ask_password(const char* name, char* out, size_t size) override;
  ReplaceAnswer ask_replace(char* name, size_t name_size, int64_t size, uint32_t dos_time) override;
  void show_error_box(const char* text, const char* caption) override;
  // The error lines are on the diagnostic output already; the summary that
  // points at the message window has nothing to add.
  void show_summary(const char*, const char*) override {}
};
