#pragma once
#include <cstdint>

#include "runtime/display_text.h"
#include "shell/installer_face.h"

// The installation on a terminal (POSIX): the start text and the license as
// plain text, the destination asked for with the script's as the default,
// one progress line redrawn in place (percent, bytes, current file) instead
// of a line per file, error lines highlighted, the prompts as questions
// answered by a typed line, and a closing line. A target folder given on
// the command line is taken without asking (except by a temporary
// installation, which keeps its temporary folder); accept_license answers
// the license for the user.
class TerminalFace : public InstallerFace {
 public:
  TerminalFace(const char* target, bool accept_license);

  void append_line(const char* text, bool error) override;
  void show_start_text(const char* text) override;
  void set_caption(const char* caption) override;
  void lock_destination(bool field, bool browse) override;
  bool show_license(const char* caption, const char* text) override;
  bool ask_yes_no(const char* question, const char* caption) override;
  void show_error_box(const char* text, const char* caption) override;
  void show_summary(const char* text, const char* caption) override;
  void wait_for_close() override;
  void run() override;

  bool report_file_progress(const char* name, bool skipping) override;
  void set_progress(int64_t total, int64_t done) override;
  bool ask_password(const char* name, char* out, size_t size) override;
  bool ask_next_volume(char* name, size_t size) override;
  ReplaceAnswer ask_replace(char* name, size_t name_size, int64_t size, uint32_t dos_time) override;
  bool ask_write_retry(const char* name) override;

 private:
  // Redraws the progress line, cut to the terminal's width.
  void draw_progress();
  // Ends the progress line so that other output starts on a line of its own.
  void end_progress();
  // Writes one line, highlighted when it is an error line.
  void write_lines(const char* text, bool error);
  // Writes a text of several lines, each escaped for display.
  void write_text(const char* text, bool error);
  // Puts the translated prompt id (its %s filled with arg, escaped) and
  // reads the answer. Ctrl-C or the end of input ends the run as cancelled.
  void ask(int prompt_id, const char* arg, char* answer, size_t size, bool echo);
  // Shows the start text kept by show_start_text, if any.
  void flush_start_text();
  // A y/N question: true only for an answer starting with y.
  bool ask_yes(int prompt_id, const char* arg);

  char* start_text_ = nullptr;  // heap text, plain
  const char* target_;
  bool accept_license_;
  bool highlight_;
  bool destination_locked_ = false;
  bool progress_shown_ = false;
  int64_t archive_start_ = 0;  // in the module file; the progress counts from here
  int64_t total_ = 0;
  int64_t done_ = 0;
  int percent_shown_ = -1;
  int files_installed_ = 0;
  char current_[kDisplayNameSize] = {};
};
