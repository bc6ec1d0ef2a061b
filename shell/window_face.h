#pragma once
#include "platform/modal_dialog.h"
#include "presentation/html_view.h"
#include "shell/installer_face.h"

// The Windows front end: the start dialog with its text view, destination
// field, message pane and progress bar, the license dialog, and the prompts
// as modal dialogs over the start dialog. Windows only.
class WindowFace : public InstallerFace, private platform::DialogHandler {
 public:
  // Runs the start dialog until it ends; the installation runs inside it.
  void run() override;

  void append_line(const char* text, bool error) override;
  void show_start_text(const char* text) override;
  void set_caption(const char* caption) override;
  void set_destination(const char* path) override;
  void add_destination_choice(const char* path) override;
  void lock_destination(bool field, bool browse) override;
  bool show_license(const char* caption, const char* text) override;
  bool ask_yes_no(const char* question, const char* caption) override;
  void show_error_box(const char* text, const char* caption) override;
  void show_summary(const char* text, const char* caption) override;
  void hide_for_program(bool hide) override;
  void wait_for_close() override;

  void set_progress(int64_t total, int64_t done) override;
  void pump_one_message() override;
  bool ask_password(const char* name, char* out, size_t size) override;
  bool ask_next_volume(char* name, size_t size) override;
  ReplaceAnswer ask_replace(char* name, size_t name_size, int64_t size, uint32_t dos_time) override;
  bool ask_write_retry(const char* name) override;

 private:
  bool on_init(platform::WindowHandle dialog) override;
  bool on_command(platform::WindowHandle dialog, int id) override;
  void press_install_button();
  void browse();
  // The room the installation needs and the room in the destination, over
  // the progress bar (once the archive has been surveyed).
  void show_space_line();
  // The Install button reads "Close" and can be pressed.
  void offer_close();

  platform::WindowHandle start_dialog_ = nullptr;
  void* icon_ = nullptr;
  void* bitmap_ = nullptr;
  bool pane_in_use_ = false;  // the pane has replaced the text view
  HtmlView start_view_;
  HtmlView license_view_;
};
