#pragma once
#include "runtime/user_face.h"

// The one face through which the installer meets its user: the Windows
// dialogs, the terminal and the headless run each derive from it. The
// message lines, prompts and progress of the layers below arrive here as
// message ids; this class turns them into translated texts (message_text)
// and keeps the process state's counts, and a front end only shows lines
// and windows and puts questions.
class InstallerFace : public UserFace {
 public:
  // The message functions: texts by id through the catalogue, names
  // escaped for display. Errors count in error_count; report_error writes
  // nothing once the run is no longer running.
  void report_error(int message_id, const char* arg) override;
  void show_error_line(int message_id, const char* arg) override;
  void show_message(int message_id, const char* arg) override;
  // "Extracting %s" / "Skipping %s" as a normal line; a cancel that came in
  // between files ends the run.
  bool report_file_progress(const char* name, bool skipping) override;
  int run_state() override;
  // Marks the fatal stop (finished, fatal_stop) for the front end's end
  // state, lets the front end wait (wait_for_close), then removes the
  // temporary folder when one was used.
  void wait_after_fatal_error() override;

  // --- What a front end shows.
  // One line of the message pane, formatted; error lines stand out.
  virtual void append_line(const char* text, bool error) = 0;
  // The start text (the script's Text, or the instructions) in the text view.
  virtual void show_start_text(const char* text) { (void)text; }
  // The start window's caption (the script's Title).
  virtual void set_caption(const char* caption) { (void)caption; }
  // The destination field and the choices of its list.
  virtual void set_destination(const char* path);
  virtual void add_destination_choice(const char* path) { (void)path; }
  // Whether the user may still change the destination (field, Browse).
  virtual void lock_destination(bool field, bool browse) { (void)field, (void)browse; }
  // The license: true when accepted. caption may be empty (built-in caption).
  virtual bool show_license(const char* caption, const char* text);
  // A Yes/No question (TempMode's): true for Yes.
  virtual bool ask_yes_no(const char* question, const char* caption);
  // A message box with the error icon (a folder that is not accessible).
  virtual void show_error_box(const char* text, const char* caption) { (void)text, (void)caption; }
  // The summary after an installation with errors, by default a box.
  virtual void show_summary(const char* text, const char* caption) { show_error_box(text, caption); }
  // While a setup program runs and is waited for, the start window hides.
  virtual void hide_for_program(bool hide) { (void)hide; }
  // After a fatal error: shows the end state and waits until the user
  // closes (nothing to wait for without a window).
  virtual void wait_for_close() {}

  // Runs the installation from the start window's set-up to its end: the
  // base class goes through the steps one after the other, taking the
  // destination field as it stands (installation_flow.h); a window front
  // end runs its start window instead, whose handlers call the same steps.
  virtual void run();

  // The destination field as it stands.
  const char* destination() const { return destination_; }

 protected:
  char destination_[1024] = {};
};

// The front end of the process (installed by install_installer_face).
InstallerFace& installer_face();
// Installs face for the process: the face of every layer below too.
void install_installer_face(InstallerFace* face);
