/*
 * Drives the installation through a modal start dialog. run loads the module's icon and bitmap,
 * shows STARTDLG with this object as its handler, and releases them once it returns. on_init
 * begins the installation, and the Install button (pressed by the user, or sent or posted for
 * silent runs) calls press_install, then either ends the dialog or leaves it open with a Close
 * button. The InstallerFace overrides forward texts, progress and prompts to the dialog while
 * start_dialog_ is set. The shared ProcessState carries the password, run state and error count
 * between them.
 */
#include "shell/window_face.h"

#include <cstring>

#include "crypt/secure_wipe.h"
#include "platform/message_box.h"
#include "platform/message_pane.h"
#include "platform/message_pump.h"
#include "platform/module_images.h"
#include "platform/path_autocomplete.h"
#include "platform/prompts.h"
#include "runtime/bounded_copy.h"
#include "runtime/message_ids.h"
#include "runtime/message_line.h"
#include "shell/installation_flow.h"
#include "shell/message_catalogue.h"
#include "shell/process_state.h"
#include "shell/progress_percent.h"
#include "shell/replace_decision.h"

namespace {
// Ids 1 and 2 serve both dialogs: Install or Accept, and Cancel or Decline.
constexpr int kInstallButton = 1;
constexpr int kCancelButton = 2;
constexpr int kDestinationField = 101;
constexpr int kBrowseButton = 102;
constexpr int kTextPane = 103;
constexpr int kProgressBar = 104;
constexpr int kStartPicture = 105;
constexpr int kProgressLabel = 106;  // tells the room needed and free until Install
// The license dialog's own controls reuse ids 101 and 102 from the start dialog's numbering.
constexpr int kLicenseText = 101;
constexpr int kLicensePicture = 102;
constexpr int kIconId = 100;
constexpr int kBitmapId = 101;

// The license dialog: the text over its text control; Accept ends it with
// 1, Decline and the close box with 0.
class LicenseDialog : public platform::DialogHandler {
 public:
  LicenseDialog(HtmlView& view, void* bitmap, const char* caption, const char* text)
      : view_(view), bitmap_(bitmap), caption_(caption), text_(text) {}

  bool on_init(platform::WindowHandle dialog) override {
    platform::set_item_bitmap(dialog, kLicensePicture, bitmap_);
    if (caption_[0] != 0) platform::set_window_text(dialog, caption_);
    view_.show_html_text(dialog, kLicenseText, text_);
    return true;
  }

  bool on_command(platform::WindowHandle dialog, int id) override {
    if (id != kInstallButton && id != kCancelButton) return false;
    // The HTML view is closed before end_dialog, while its text control still exists.
    view_.close();
    platform::end_dialog(dialog, id == kInstallButton ? 1 : 0);
    return true;
  }

 private:
  HtmlView& view_;
  void* bitmap_;
  const char* caption_;
  const char* text_;
};
}  // namespace

void WindowFace::run() {
  icon_ = platform::load_module_icon(kIconId);
  bitmap_ = platform::load_module_bitmap(kBitmapId);
  platform::run_modal_dialog("STARTDLG", nullptr, *this);
  // After the dialog has returned, start_dialog_ is cleared, so the overrides below that check it
  // do nothing instead of reaching a destroyed window.
  start_view_.close();
  start_dialog_ = nullptr;
  platform::release_module_icon(icon_);
  platform::release_module_bitmap(bitmap_);
  icon_ = bitmap_ = nullptr;
}

bool WindowFace::on_init(platform::WindowHandle dialog) {
  start_dialog_ = dialog;
  platform::set_window_icon(dialog, icon_);
  platform::set_item_bitmap(dialog, kStartPicture, bitmap_);
  platform::replace_with_rich_edit(dialog, kTextPane);
  platform::enable_path_autocomplete(platform::dialog_item(dialog, kDestinationField));
  // The result says whether the run installs without the user pressing Install.
  const bool start_by_itself = begin_installation(*this);
  ProcessState& state = process_state();
  if (state.run_state != 0 && !start_by_itself) {
    // The license was declined (or the script's question cancelled).
    platform::end_dialog(dialog, 1);
    return true;
  }
  show_space_line();
  if (start_by_itself) {
    // A silent run from the script installs before the dialog is first
    // shown; the other silent modes once it is on the screen.
    if (state.silent_mode == 1) {
      // send_command runs press_install_button before on_init returns; post_command queues it
      // behind the messages that first show the dialog.
      platform::send_command(dialog, kInstallButton);
    } else {
      platform::post_command(dialog, kInstallButton);
    }
  }
  // A fatal stop during begin_installation leaves the dialog open, with the button turned to
  // Close.
  if (state.fatal_stop) offer_close();
  return true;
}

bool WindowFace::on_command(platform::WindowHandle dialog, int id) {
  switch (id) {
    case kInstallButton:
      press_install_button();
      return true;
    case kCancelButton:
      if (press_cancel()) platform::end_dialog(dialog, 0);
      return true;
    case kBrowseButton:
      browse();
      return true;
    default:
      return false;
  }
}

void WindowFace::press_install_button() {
  // The typed destination is read back first, so an edit in the field wins over what
  // set_destination last wrote, and the space line is redrawn for it.
  platform::item_text(start_dialog_, kDestinationField, destination_, sizeof(destination_));
  show_space_line();
  ProcessState& state = process_state();
  if (!state.finished && !state.fatal_stop) {
    const platform::WindowHandle pane = platform::dialog_item(start_dialog_, kTextPane);
    // The pane is cleared only when no errors were counted, so error lines from an earlier press
    // stay visible.
    if (state.error_count == 0 && pane_in_use_) platform::clear_pane(pane);
    platform::focus_window(pane);
    // The button stays disabled during press_install, which pumps messages through set_progress,
    // so it cannot be pressed again meanwhile.
    platform::enable_item(start_dialog_, kInstallButton, false);
  }
  const InstallOutcome outcome = press_install(*this);
  platform::enable_item(start_dialog_, kInstallButton, true);
  if (outcome == InstallOutcome::stay_open) {
    offer_close();
  } else {
    // The dialog result is 1 when nothing failed or the run finished, else 0.
    platform::end_dialog(start_dialog_, state.error_count == 0 || state.finished ? 1 : 0);
  }
}

void WindowFace::show_space_line() {
  char line[kMessageLineSize];
  format_space_line(destination_, line);
  // An empty line keeps the label's previous text instead of blanking it.
  if (line[0] != 0) platform::set_item_text(start_dialog_, kProgressLabel, line);
}

void WindowFace::browse() {
  char folder[1024];
  // Cancelling the folder browser leaves the destination unchanged.
  if (platform::browse_for_folder(start_dialog_, message_text(kMsgSelectFolder), folder, sizeof(folder))) {
    set_destination(folder);
  }
}

void WindowFace::offer_close() {
  // Also called after the dialog has closed; without a dialog there is nothing to relabel.
  if (start_dialog_ == nullptr) return;
  platform::set_item_text(start_dialog_, kInstallButton, message_text(kMsgClose));
  // A fatal stop inside the extraction never returns to the Install
  // handler that disabled the button.
  platform::enable_item(start_dialog_, kInstallButton, true);
}

void WindowFace::append_line(const char* text, bool error) {
  if (start_dialog_ == nullptr) return;
  const platform::WindowHandle pane = platform::dialog_item(start_dialog_, kTextPane);
  // The first line replaces the start text: the HTML view is closed and the pane shown and cleared
  // once, so later lines only append.
  if (!pane_in_use_) {
    start_view_.close();
    platform::show_window(pane, true);
    platform::clear_pane(pane);
    pane_in_use_ = true;
  }
  platform::append_pane_line(pane, text, error);
}

void WindowFace::show_start_text(const char* text) {
  if (start_dialog_ != nullptr) start_view_.show_html_text(start_dialog_, kTextPane, text);
}

void WindowFace::set_caption(const char* caption) {
  if (start_dialog_ != nullptr) platform::set_window_text(start_dialog_, caption);
}

void WindowFace::set_destination(const char* path) {
  InstallerFace::set_destination(path);
  if (start_dialog_ == nullptr) return;
  // The field shows destination_ as the base class stored it, not the raw path.
  platform::set_item_text(start_dialog_, kDestinationField, destination_);
  show_space_line();
}

void WindowFace::add_destination_choice(const char* path) {
  if (start_dialog_ != nullptr) platform::add_combo_choice(start_dialog_, kDestinationField, path);
}

void WindowFace::lock_destination(bool field, bool browse) {
  if (start_dialog_ == nullptr) return;
  // field and browse lock independently; true disables the destination field or the Browse button.
  platform::enable_item(start_dialog_, kDestinationField, !field);
  platform::enable_item(start_dialog_, kBrowseButton, !browse);
}

bool WindowFace::show_license(const char* caption, const char* text) {
  LicenseDialog license(license_view_, bitmap_, caption, text);
  // Runs nested, owned by the start dialog; only the Accept result 1 counts as accepted.
  return platform::run_modal_dialog("LICENSEDLG", start_dialog_, license) == 1;
}

bool WindowFace::ask_yes_no(const char* question, const char* caption) {
  return platform::message_box(start_dialog_, question, caption, platform::MessageBoxKind::question_yes_no);
}

void WindowFace::show_error_box(const char* text, const char* caption) {
  platform::message_box(start_dialog_, text, caption, platform::MessageBoxKind::error_ok);
}

void WindowFace::show_summary(const char* text, const char* caption) {
  // The button reads "Close", and can be pressed, while the summary is on
  // the screen.
  offer_close();
  show_error_box(text, caption);
}

void WindowFace::hide_for_program(bool hide) {
  // The whole start dialog is hidden while a setup program runs and shown again afterwards.
  if (start_dialog_ != nullptr) platform::show_window(start_dialog_, !hide);
}

void WindowFace::wait_for_close() {
  ProcessState& state = process_state();
  offer_close();
  // Closed already (Cancel during the extraction): nothing to wait for.
  if (start_dialog_ == nullptr || state.run_state == 2) return;
  platform::show_window(start_dialog_, true);
  // With an empty comment and no log shown, the button, now reading Close, is pressed at once
  // instead of waiting for the user.
  if (state.comment_length == 0 && !state.log_shown) platform::send_command(start_dialog_, kInstallButton);
  while (state.run_state != 2) {
    // Messages are pumped until run_state becomes 2; with none waiting, wait_for_message blocks
    // instead of spinning.
    if (!platform::pump_one_message()) platform::wait_for_message();
  }
}

void WindowFace::set_progress(int64_t total, int64_t done) {
  if (start_dialog_ != nullptr) {
    // Both counts are taken as 32-bit values before progress_percent works out the bar position.
    const uint32_t percent = progress_percent(static_cast<uint32_t>(done), static_cast<uint32_t>(total));
    platform::set_progress_position(start_dialog_, kProgressBar, percent);
  }
  // A message is pumped on every progress call, even without a dialog, so the window keeps
  // responding during extraction.
  pump_one_message();
}

void WindowFace::pump_one_message() { platform::pump_one_message(); }

bool WindowFace::ask_password(const char* name, char* out, size_t size) {
  ProcessState& state = process_state();
  if (state.dialog_password[0] == 0 &&
      !platform::prompt_password(start_dialog_, name, state.dialog_password, sizeof(state.dialog_password))) {
    // A cancelled prompt wipes the buffer and sets run_state 1; the empty copy below then makes
    // the call return false.
    secure_wipe(state.dialog_password, sizeof(state.dialog_password));
    state.run_state = 1;
  }
  // The password asked once serves every later encrypted item, right or not.
  copy_bounded(out, state.dialog_password, size);
  return out[0] != 0;
}

bool WindowFace::ask_next_volume(char* name, size_t size) {
  return platform::prompt_next_volume(start_dialog_, name, size);
}

ReplaceAnswer WindowFace::ask_replace(char* name, size_t name_size, int64_t size, uint32_t dos_time) {
  ProcessState& state = process_state();
  for (;;) {
    ReplaceAnswer answer;
    // The standing answer is checked again on every pass, so a choice that decide_replace records
    // takes effect at once.
    if (standing_replace_answer(state, &answer)) return answer;
    // The file size reaches the prompt as 32 bits.
    const int button = platform::prompt_replace(start_dialog_, name, static_cast<uint32_t>(size), dos_time);
    const ReplaceDecision decision = decide_replace(button, state);
    if (!decision.ask_new_name) return decision.answer;
    // A cancelled rename prompt goes back to the replace question instead of returning.
    if (platform::prompt_rename(start_dialog_, name, name_size)) return decision.answer;
  }
}

bool WindowFace::ask_write_retry(const char* name) {
  char text[kMessageLineSize];
  // The write-error text gets the name filled in; a true result means Retry.
  format_display_line(message_text(kMsgWriteError), name, text);
  return platform::message_box(start_dialog_, text, message_text(kMsgErrorCaption),
                               platform::MessageBoxKind::retry_cancel);
}
