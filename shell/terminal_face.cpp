#include "shell/terminal_face.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "presentation/html_to_plain_text.h"
#include "runtime/bounded_copy.h"
#include "runtime/exit_status.h"
#include "runtime/file_operations.h"
#include "runtime/heap_memory.h"
#include "runtime/message_ids.h"
#include "runtime/message_line.h"
#include "runtime/name_parts.h"
#include "shell/folder_path.h"
#include "shell/installation_flow.h"
#include "shell/installation_result.h"
#include "shell/message_catalogue.h"
#include "shell/process_state.h"
#include "shell/size_text.h"

namespace {
constexpr char kBoldRed[] = "\x1b[1;31m";
constexpr char kBold[] = "\x1b[1m";
constexpr char kPlain[] = "\x1b[0m";
constexpr char kClearLine[] = "\r\x1b[K";

// Cuts text to at most columns characters (UTF-8: continuation bytes take
// no column).
void cut_to_columns(char* text, int columns) {
  int used = 0;
  for (char* p = text; *p; p++) {
    if ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) continue;
    if (used++ == columns) {
      *p = 0;
      return;
    }
  }
}

// Where the archive starts in the module file: the progress counts from
// there, not over the module's own bytes. 0 when it cannot be told (the
// installation then reports why).
int64_t archive_start(const char* module_file_name) {
  ArchiveReader reader;
  if (!reader.open(module_file_name) || !reader.is_archive(true) || !reader.is_open()) return 0;
  const int64_t start = reader.sfx_offset;
  reader.close();
  return start;
}

// An archived name ("\" between its folders) as the system writes it, for
// a prompt: the same separator as every other line shows.
const char* native_name(const char* name, char* out, size_t size) {
  copy_bounded(out, name, size);
  use_native_separators(out);
  return out;
}

bool starts_with_letter(const char* answer, char letter) {
  while (*answer == ' ') answer++;
  return (*answer | 0x20) == letter;
}
}  // namespace

TerminalFace::TerminalFace(const char* target, bool accept_license)
    : target_(target), accept_license_(accept_license), highlight_(platform::stdout_is_terminal()) {}

void TerminalFace::write_lines(const char* text, bool error) {
  end_progress();
  // Whatever reaches the terminal is escaped, the catalogue's texts too (a
  // translation is data that came with the installer); the line ends a text
  // carries stay, and what was escaped already stays as it is.
  char shown[kDisplayNameSize + 300];
  escape_lines_for_display(text, shown, sizeof(shown));
  if (error && highlight_) platform::write_terminal(kBoldRed);
  platform::write_terminal(shown);
  if (error && highlight_) platform::write_terminal(kPlain);
  platform::write_terminal("\n");
}

void TerminalFace::append_line(const char* text, bool error) {
  // While extracting, a plain line ("Extracting %s", a volume change) is the
  // progress line's current step, not a line of its own.
  if (!error && process_state().extracting) {
    escape_for_display(text, current_, sizeof(current_));
    draw_progress();
    return;
  }
  const bool redraw = progress_shown_;
  write_lines(text, error);
  if (redraw) draw_progress();
}

void TerminalFace::write_text(const char* text, bool error) {
  // Line by line, each escaped, so that the text cannot drive the terminal.
  const char* start = text;
  for (const char* p = text;; p++) {
    if (*p != '\n' && *p != 0) continue;
    char line[kDisplayNameSize];
    size_t n = static_cast<size_t>(p - start);
    if (n >= sizeof(line)) n = sizeof(line) - 1;
    std::memcpy(line, start, n);
    line[n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[n - 1] = 0;
    char shown[kDisplayNameSize];
    escape_for_display(line, shown, sizeof(shown));
    write_lines(shown, error);
    if (*p == 0) break;
    start = p + 1;
  }
}

void TerminalFace::show_start_text(const char* text) {
  // A later text (the script's) replaces an earlier one (the instructions)
  // as in a text view: only the last is shown, once the run moves on.
  mem_free(start_text_);
  start_text_ = html_to_plain_text(text);
}

void TerminalFace::flush_start_text() {
  if (start_text_ == nullptr) return;
  write_text(start_text_, false);
  platform::write_terminal("\n");
  mem_free(start_text_);
  start_text_ = nullptr;
}

void TerminalFace::set_caption(const char* caption) {
  char shown[kDisplayNameSize];
  escape_for_display(caption, shown, sizeof(shown));
  end_progress();
  if (highlight_) platform::write_terminal(kBold);
  platform::write_terminal(shown);
  if (highlight_) platform::write_terminal(kPlain);
  platform::write_terminal("\n\n");
}

void TerminalFace::lock_destination(bool field, bool) { destination_locked_ = field; }

bool TerminalFace::show_license(const char* caption, const char* text) {
  flush_start_text();
  if (caption[0] != 0) set_caption(caption);
  char* plain = html_to_plain_text(text);
  write_text(plain, false);
  mem_free(plain);
  if (accept_license_) return true;
  return ask_yes(kMsgAcceptLicense, "");
}

bool TerminalFace::ask_yes_no(const char* question, const char*) {
  flush_start_text();
  return ask_yes(kMsgYesNoPrompt, question);
}

void TerminalFace::show_error_box(const char* text, const char*) { write_text(text, true); }

void TerminalFace::show_summary(const char* text, const char* caption) { show_error_box(text, caption); }

void TerminalFace::wait_for_close() { end_progress(); }

void TerminalFace::run() {
  ProcessState& state = process_state();
  const bool silent = begin_installation(*this);
  flush_start_text();
  if (current_run_state() != 0) return;
  // A temporary installation keeps its temporary folder, whatever the target.
  if (target_ != nullptr && !state.temp_mode) {
    set_destination(target_);
  } else if (!silent && !destination_locked_) {
    char answer[sizeof(destination_)];
    ask(kMsgDestinationPrompt, destination_, answer, sizeof(answer), true);
    if (answer[0] != 0) set_destination(answer);
  }
  archive_start_ = archive_start(state.module_file_name);
  char space[kMessageLineSize];
  format_space_line(destination_, space);
  if (space[0] != 0) write_lines(space, false);
  press_install(*this);
  if (state.error_count != 0 || current_run_state() != 0) {
    end_progress();
    return;
  }
  if (progress_shown_) {
    done_ = total_;
    draw_progress();
    end_progress();
  }
  // The setup program's output, and how it ended, before the closing line.
  run_setup_phase();
  char line[kDisplayNameSize + 300];
  format_installed_line(files_installed_, destination_, line, sizeof(line));
  write_lines(line, false);
}

bool TerminalFace::report_file_progress(const char* name, bool skipping) {
  // Files, not the folders they are in, count for the closing line; a
  // folder is reported once it exists.
  if (!skipping && !is_folder_attributes(get_attributes(name))) files_installed_++;
  return InstallerFace::report_file_progress(name, skipping);
}

void TerminalFace::set_progress(int64_t total, int64_t done) {
  const int64_t start = archive_start_ < total ? archive_start_ : 0;
  total_ = total - start;
  done_ = done > start ? done - start : 0;
  const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 0;
  if (percent != percent_shown_) draw_progress();
}

void TerminalFace::draw_progress() {
  percent_shown_ = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 0;
  char done[32];
  char total[32];
  format_size(static_cast<uint64_t>(done_), done);
  format_size(static_cast<uint64_t>(total_), total);
  char line[kDisplayNameSize + 100];
  if (total_ > 0)
    platform::format(line, "%3d%%  %s / %s  ", percent_shown_, done, total);
  else
    line[0] = 0;
  const size_t n = std::strlen(line);
  copy_bounded(line + n, current_, sizeof(line) - n);
  cut_to_columns(line, platform::terminal_width() - 1);
  platform::write_terminal(kClearLine);
  platform::write_terminal(line);
  progress_shown_ = true;
}

void TerminalFace::end_progress() {
  if (!progress_shown_) return;
  platform::write_terminal("\n");
  progress_shown_ = false;
}

void TerminalFace::ask(int prompt_id, const char* arg, char* answer, size_t size, bool echo) {
  const bool redraw = progress_shown_;
  end_progress();
  char shown[kDisplayNameSize];
  escape_for_display(arg, shown, sizeof(shown));
  char text[kDisplayNameSize + 300];
  fill_message_text(message_text(prompt_id), shown, "", text, sizeof(text));
  char prompt[kDisplayNameSize + 300];
  escape_lines_for_display(text, prompt, sizeof(prompt));
  if (!platform::read_terminal_line(prompt, answer, size, echo)) {
    // Ctrl-C, or the input ended: nobody will answer, so the run ends as
    // cancelled, removing what was half written.
    platform::write_terminal("\n");
    fatal_exit(kExitUserBreak);
  }
  if (redraw) draw_progress();
}

bool TerminalFace::ask_yes(int prompt_id, const char* arg) {
  char answer[16];
  ask(prompt_id, arg, answer, sizeof(answer), true);
  return starts_with_letter(answer, 'y');
}

bool TerminalFace::ask_password(const char* name, char* out, size_t size) {
  // Asked once: the answer serves every file of the archive.
  ProcessState& state = process_state();
  if (state.dialog_password[0] == 0) {
    char shown[kNameBufferSize];
    ask(kMsgPasswordPrompt, native_name(name, shown, sizeof(shown)), state.dialog_password,
        sizeof(state.dialog_password), false);
  }
  const size_t n = std::strlen(state.dialog_password);
  if (n == 0 || n >= size) return false;
  std::memcpy(out, state.dialog_password, n + 1);
  return true;
}

bool TerminalFace::ask_next_volume(char* name, size_t size) {
  char answer[kNameBufferSize];
  ask(kMsgVolumePrompt, name, answer, sizeof(answer), true);
  if (std::strcmp(answer, "c") == 0 || std::strcmp(answer, "C") == 0) return false;
  if (answer[0] != 0) copy_bounded(name, answer, size);
  return true;
}

ReplaceAnswer TerminalFace::ask_replace(char* name, size_t name_size, int64_t, uint32_t) {
  ProcessState& state = process_state();
  if (state.overwrite_all) return ReplaceAnswer::replace;
  if (state.skip_all) return ReplaceAnswer::keep;
  for (;;) {
    char answer[16];
    char shown[kNameBufferSize];
    ask(kMsgReplacePrompt, native_name(name, shown, sizeof(shown)), answer, sizeof(answer), true);
    const char* a = answer;
    while (*a == ' ') a++;
    switch (*a | 0x20) {
      case 'y':
        return ReplaceAnswer::replace;
      case 'n':
        return ReplaceAnswer::keep;
      case 'a':
        state.overwrite_all = true;
        return ReplaceAnswer::replace;
      case 'e':
        state.skip_all = true;
        return ReplaceAnswer::keep;
      case 'r': {
        char new_name[kNameBufferSize];
        ask(kMsgNewNamePrompt, "", new_name, sizeof(new_name), true);
        if (new_name[0] == 0) continue;
        copy_bounded(name, new_name, name_size);
        return ReplaceAnswer::rename;
      }
      case 'c':
        state.run_state = 1;
        return ReplaceAnswer::cancel;
      default:
        break;
    }
  }
}

bool TerminalFace::ask_write_retry(const char* name) {
  char shown[kNameBufferSize];
  return ask_yes(kMsgRetryPrompt, native_name(name, shown, sizeof(shown)));
}
