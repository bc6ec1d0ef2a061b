#include "shell/module_options.h"

#include <cstring>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive/block_format.h"
#include "crypt/secure_wipe.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "runtime/bounded_copy.h"
#include "runtime/display_text.h"
#include "runtime/exit_status.h"
#include "runtime/file_operations.h"
#include "runtime/local_time.h"
#include "runtime/message_ids.h"
#include "runtime/name_parts.h"
#include "shell/command_line.h"
#include "shell/headless_face.h"
#include "shell/install_archive.h"
#include "shell/installation_flow.h"
#include "shell/installation_result.h"
#include "shell/process_state.h"
#include "shell/script_commands.h"
#include "shell/script_runner.h"
#include "shell/terminal_face.h"

namespace {
constexpr int kExitUsage = 2;

// After "Usage: " and the program's name.
constexpr char kUsage[] =
    " [options] [-s] [-- arguments for the setup program]\n"
    "\n"
    "Installs the files of this package. On a terminal it shows the package's text\n"
    "and license, asks for the destination and shows the progress; without a\n"
    "terminal, or with -s, it installs with the package's defaults.\n"
    "\n"
    "Options (before --):\n"
    "  --help, -h    show this text and exit (-? too)\n"
    "  --list        list the files (size, date, method, name); install nothing\n"
    "  --check       read every file and check its CRC; write nothing\n"
    "  --info        show the title, sizes, file count and encryption\n"
    "  --target DIR  install into DIR without asking (created when missing)\n"
    "  --accept      accept the license without asking\n"
    "  --noexec      install, but run no program of the package: no setup or\n"
    "                presetup program, no startup entry\n"
    "  -s, /s        silent: no questions, the package's defaults\n"
    "\n"
    "Exit codes: 0 success, 1 warning, 2 fatal error or unknown option,\n"
    "3 CRC error, 5 write error, 6 the installer cannot be opened, 8 not enough\n"
    "memory, 9 a file or folder could not be created, 255 cancelled.\n";

// One argument of the command tail, read as the command line was built:
// blanks separate, double quotes group, backslashes escape a quote.
// Returns the position after it, or null when the tail has no more.
const char* next_argument(const char* p, char* out, size_t size, const char** start) {
  while (*p == ' ' || *p == '\t') p++;
  if (*p == 0) return nullptr;
  *start = p;
  size_t n = 0;
  bool quoted = false;
  while (*p != 0 && (quoted || (*p != ' ' && *p != '\t'))) {
    size_t backslashes = 0;
    while (*p == '\\') {
      p++;
      backslashes++;
    }
    if (*p == '"') {
      for (size_t k = 0; k < backslashes / 2 && n + 1 < size; k++) out[n++] = '\\';
      if (backslashes % 2 == 1) {
        if (n + 1 < size) out[n++] = '"';
      } else {
        quoted = !quoted;
      }
      p++;
      continue;
    }
    for (size_t k = 0; k < backslashes && n + 1 < size; k++) out[n++] = '\\';
    if (*p == 0 || (!quoted && (*p == ' ' || *p == '\t'))) break;
    if (n + 1 < size) out[n++] = *p;
    p++;
  }
  out[n] = 0;
  return p;
}

// Appends the raw text [from, to) to the tail being rebuilt, a blank between.
void append_raw(char* out, size_t size, size_t* used, const char* from, const char* to) {
  if (*used > 0 && *used + 1 < size) out[(*used)++] = ' ';
  while (from < to && *used + 1 < size) out[(*used)++] = *from++;
  out[*used] = 0;
}

void write_out(const char* line) { platform::write_progress_line(line); }

struct ArchiveFacts {
  int files = 0;
  uint64_t unpacked = 0;
  int64_t installer_size = 0;
  bool encrypted = false;
};

// Calls visit for every file block of the archive, in order, and fills
// facts; false when it is no archive.
bool walk_files(const char* archive_name, void (*visit)(const FileBlock&, ArchiveFacts&),
                ArchiveFacts& facts) {
  char password[kArchivePasswordSize] = {};
  ArchiveReader reader(password);
  const bool ok = reader.open_or_report(archive_name) && reader.is_archive(true) && reader.is_open();
  if (ok) {
    facts.installer_size = reader.file_size();
    facts.encrypted = reader.headers_encrypted;
    while (reader.read_header() > 0) {
      if (reader.block_type == kBlockFile) visit(reader.file_block, facts);
      if (reader.block_type == kBlockEnd) break;
      reader.seek_to_next_block();
    }
    reader.close();
  } else {
    set_code(kExitFatal);
  }
  secure_wipe(password, sizeof(password));
  return ok;
}

// The name of a block as the extraction shows it, escaped for display.
void shown_name(const FileBlock& block, char* out, size_t size) {
  char ansi[3 * kNameBufferSize + 1];
  if (!block.has_wide_name())
    platform::oem_to_ansi(block.name, ansi, sizeof(ansi));
  else if (!platform::wide_to_ansi(block.wide_name, ansi, sizeof(ansi)))
    ansi[0] = 0;
  for (char* c = ansi; *c; c++) {
    if (*c == '\\') *c = '/';
  }
  escape_for_display(ansi, out, size);
}

void list_file(const FileBlock& block, ArchiveFacts&) {
  char name[kDisplayNameSize];
  shown_name(block, name, sizeof(name));
  LocalTime time;
  time.from_dos_time(block.dos_mtime);
  char method[8];
  if (block.is_folder())
    copy_bounded(method, "folder", sizeof(method));
  else
    platform::format(method, "m%d", block.method - kMethodStored);
  char line[kDisplayNameSize + 80];
  platform::format(line, "%12llu  %04u-%02u-%02u %02u:%02u  %-6s  %s",
                   static_cast<unsigned long long>(block.is_folder() ? 0 : block.unpacked_size), time.year,
                   time.month, time.day, time.hour, time.minute, method, name);
  write_out(line);
}

void count_file(const FileBlock& block, ArchiveFacts& facts) {
  if (block.has(kFileEncrypted)) facts.encrypted = true;
  if (block.is_folder()) return;
  facts.files++;
  facts.unpacked += block.unpacked_size;
}

// The face of --info: it keeps the script's title and shows nothing.
class TitleFace : public HeadlessFace {
 public:
  void set_caption(const char* caption) override { escape_for_display(caption, title, sizeof(title)); }
  void append_line(const char*, bool) override {}
  char title[kDisplayNameSize] = {};
};

void show_info(const char* archive_name) {
  ProcessState& state = process_state();
  static TitleFace face;
  install_installer_face(&face);
  read_sfx_comment(archive_name, &state.comment_text, &state.comment_length);
  if (state.comment_length > 0) run_script(kPhaseStartTexts);
  ArchiveFacts facts;
  if (!walk_files(archive_name, count_file, facts)) return;
  char line[kDisplayNameSize + 80];
  platform::format(line, "Title: %s", face.title);
  write_out(line);
  platform::format(line, "Files: %d", facts.files);
  write_out(line);
  platform::format(line, "Size: %llu bytes installed, %lld bytes in the installer",
                   static_cast<unsigned long long>(facts.unpacked),
                   static_cast<long long>(facts.installer_size));
  write_out(line);
  platform::format(line, "Encrypted: %s", facts.encrypted ? "yes" : "no");
  write_out(line);
}

// The silent switch counts only outside the options and their values: a
// target such as "/opt/s" is no switch.
void recheck_silent_switch(const char* tail) {
  ProcessState& state = process_state();
  char line[sizeof(state.command_tail) + 4] = "\"\" ";
  std::strncat(line, tail, sizeof(line) - std::strlen(line) - 1);
  char unused[sizeof(state.command_tail)];
  state.silent_mode = 0;
  state.silent_from_command_line = false;
  parse_command_line(line, unused, sizeof(unused), &state.silent_mode, &state.silent_from_command_line);
}

// What the run's last line tells when it was cancelled.
struct CancelFacts {
  bool license_declined = false;
  bool said = false;
};
CancelFacts g_cancel;

// "Installation cancelled" and why, once: on the terminal as a line of its
// own, without one among the errors.
void say_cancelled(InstallerFace& face, bool as_error) {
  if (g_cancel.said) return;
  g_cancel.said = true;
  char line[kDisplayNameSize];
  format_cancelled_line(g_cancel.license_declined, platform::cancel_requested(), line, sizeof(line));
  face.append_line(line, as_error);
}

// A fatal stop with the user-break code is a cancel (Ctrl-C, a signal, an
// input that ended before a question was answered).
bool stopped_by_user() { return exit_status().code == kExitUserBreak; }

// The terminal installation, with the line that tells a cancelled run.
class OptionsTerminalFace : public TerminalFace {
 public:
  using TerminalFace::TerminalFace;
  bool show_license(const char* caption, const char* text) override {
    const bool accepted = TerminalFace::show_license(caption, text);
    if (!accepted) g_cancel.license_declined = true;
    return accepted;
  }
  void wait_for_close() override {
    TerminalFace::wait_for_close();
    if (stopped_by_user()) say_cancelled(*this, false);
  }
};

// The headless installation with the options' target and license answer;
// it ends with the terminal's closing line (on standard output, unless
// silent) or why it was cancelled.
class OptionsHeadlessFace : public HeadlessFace {
 public:
  OptionsHeadlessFace(const char* target, bool accept) : target_(target), accept_(accept) {}
  bool show_license(const char* caption, const char* text) override {
    if (accept_) return true;
    if (HeadlessFace::show_license(caption, text)) return true;
    // Said why, or the run would end as cancelled without a word.
    show_error_line(kMsgLicenseNotAccepted, "");
    g_cancel.license_declined = true;
    return false;
  }
  bool report_file_progress(const char* name, bool skipping) override {
    // Files, not the folders they are in, count for the closing line.
    if (!skipping && !is_folder_attributes(get_attributes(name))) files_installed_++;
    return HeadlessFace::report_file_progress(name, skipping);
  }
  void wait_for_close() override {
    if (stopped_by_user()) say_cancelled(*this, true);
  }
  // The error lines are on the diagnostic output; the summary ends them.
  void show_summary(const char* text, const char* caption) override { show_error_box(text, caption); }
  void run() override {
    begin_installation(*this);
    // A temporary installation keeps its temporary folder.
    if (target_ != nullptr && !process_state().temp_mode) set_destination(target_);
    if (process_state().run_state == 0) press_install(*this);
    if (process_state().error_count != 0 || current_run_state() != 0) return;
    // The setup program's output, and how it ended, before the closing line.
    run_setup_phase();
    char line[kDisplayNameSize + 300];
    format_installed_line(files_installed_, destination_, line, sizeof(line));
    append_line(line, false);
  }

 private:
  const char* target_;
  bool accept_;
  int files_installed_ = 0;
};
}  // namespace

bool take_module_options(char* command_tail, size_t tail_size, ModuleOptions* options) {
  char rebuilt[sizeof(ProcessState::command_tail)] = {};
  size_t used = 0;
  bool changed = false;
  const char* p = command_tail;
  const char* start = nullptr;
  char argument[sizeof(options->target)];
  while (const char* end = next_argument(p, argument, sizeof(argument), &start)) {
    p = end;
    if (std::strcmp(argument, "--") == 0) {
      // The rest goes to the setup program as written.
      while (*p == ' ' || *p == '\t') p++;
      append_raw(rebuilt, sizeof(rebuilt), &used, p, p + std::strlen(p));
      changed = true;
      break;
    }
    if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "-?") == 0) {
      // The short forms of --help that users try first.
      options->help = true;
      changed = true;
      continue;
    }
    if (argument[0] != '-' || argument[1] != '-') {
      append_raw(rebuilt, sizeof(rebuilt), &used, start, end);
      continue;
    }
    changed = true;
    const char* name = argument + 2;
    if (std::strcmp(name, "help") == 0) {
      options->help = true;
    } else if (std::strcmp(name, "list") == 0) {
      options->list = true;
    } else if (std::strcmp(name, "check") == 0) {
      options->check = true;
    } else if (std::strcmp(name, "info") == 0) {
      options->info = true;
    } else if (std::strcmp(name, "accept") == 0) {
      options->accept = true;
    } else if (std::strcmp(name, "noexec") == 0) {
      options->no_exec = true;
    } else if (std::strcmp(name, "target") == 0) {
      p = next_argument(p, options->target, sizeof(options->target), &start);
      if (p == nullptr || options->target[0] == 0) return false;
      options->has_target = true;
    } else {
      return false;
    }
  }
  if (changed) copy_bounded(command_tail, rebuilt, tail_size);
  return true;
}

const char* module_usage() { return kUsage; }

void run_with_module_options() {
  ProcessState& state = process_state();
  static ModuleOptions options;
  char given[sizeof(state.command_tail)];
  copy_bounded(given, state.command_tail, sizeof(given));
  const bool known = take_module_options(state.command_tail, sizeof(state.command_tail), &options);
  if (known && std::strcmp(given, state.command_tail) != 0) recheck_silent_switch(state.command_tail);
  if (!known || options.help) {
    char usage[sizeof(kUsage) + sizeof(state.module_file_name) + 8] = "Usage: ";
    const size_t n = std::strlen(usage);
    copy_bounded(usage + n, name_part(state.module_file_name), sizeof(usage) - n);
    std::strncat(usage, kUsage, sizeof(usage) - std::strlen(usage) - 1);
    if (known) {
      platform::write_terminal(usage);
      platform::exit_process(kExitSuccess);
    }
    platform::write_diagnostic(usage);
    platform::exit_process(kExitUsage);
  }
  state.no_setup_programs = options.no_exec;
  const char* target = options.has_target ? options.target : nullptr;
  if (options.info) {
    show_info(state.module_file_name);
    platform::exit_process(exit_status().code);
  }

  static OptionsTerminalFace terminal(target, options.accept);
  static OptionsHeadlessFace headless(target, options.accept);
  const bool interactive =
      platform::stdin_is_terminal() && platform::stdout_is_terminal() && state.silent_mode == 0;
  InstallerFace& face = interactive ? static_cast<InstallerFace&>(terminal) : headless;
  install_installer_face(&face);
  if (options.list) {
    ArchiveFacts facts;
    walk_files(state.module_file_name, list_file, facts);
    platform::exit_process(exit_status().code);
  }
  if (options.check) {
    // Problems as they are found; a check that found none ends with one
    // line, and the exit code tells the outcome.
    if (!interactive) state.silent_mode = 1;
    state.extracting = true;
    check_archive(state.module_file_name);
    state.extracting = false;
    face.wait_for_close();
    ArchiveFacts facts;
    if (exit_status().code == kExitSuccess && walk_files(state.module_file_name, count_file, facts)) {
      char line[kDisplayNameSize];
      format_checked_line(facts.files, facts.unpacked, line, sizeof(line));
      write_out(line);
    }
    platform::exit_process(exit_status().code);
  }
  face.run();
  // Declined (the license, a question) or interrupted before the end.
  if (current_run_state() != 0 && (exit_status().code == kExitSuccess || stopped_by_user()))
    say_cancelled(face, !interactive);
  end_installation_process();
}
