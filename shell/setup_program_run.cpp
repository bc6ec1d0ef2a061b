#include "platform/program_start.h"
#include "runtime/bounded_copy.h"
#include "runtime/dbcs_table.h"
#include "runtime/file_operations.h"
#include "runtime/name_parts.h"
#include "shell/setup_program.h"

namespace {
// Steps of the wait for a program that must end first.
constexpr uint32_t kIdleWaitMs = 2000;
constexpr uint32_t kWaitStepMs = 100;

bool names_file(const char* name) {
  const uint32_t attributes = get_attributes(name);
  return attributes != kNoAttributes && !is_folder_attributes(attributes);
}
}  // namespace

void append_command_tail(char* command_line, size_t size, const char* tail) {
  if (!tail || !*tail) return;
  size_t used = 0;
  while (used < size && command_line[used]) used++;
  if (used + 1 >= size) return;
  if (*tail != ' ') command_line[used++] = ' ';
  for (const char* p = tail; *p;) {
    const char* next = next_char(p);
    const size_t length = static_cast<size_t>(next - p);
    if (used + length >= size) break;
    for (; p < next; p++) command_line[used++] = *p;
  }
  command_line[used] = 0;
}

void split_setup_command(char* command_line, SetupCommand* command) {
  command->file = command_line + (command_line[0] == '"' ? 1 : 0);
  command->parameters = "";
  command->slash_parameters[0] = 0;
  for (char* p = command_line; *p;) {
    if (*p == '"') {
      char* closing = p + 1;
      while (*closing && *closing != '"') closing = next_char(closing);
      // An opening quote without a closing one takes the rest of the text.
      if (!*closing) return;
      *closing = ' ';
      p = closing;
      continue;
    }
    if (*p == ' ') {
      *p = 0;
      command->parameters = p + 1;
      return;
    }
    char* next = next_char(p);
    if (*next == '/') {
      // Tried only once the "/" is reached: the text before it must stand
      // alone as a file name.
      const char saved = *next;
      *next = 0;
      const bool switch_follows = names_file(command->file);
      *next = saved;
      if (switch_follows) {
        copy_bounded(command->slash_parameters, next, sizeof(command->slash_parameters));
        *next = 0;
        command->parameters = command->slash_parameters;
        return;
      }
    }
    p = next;
  }
}

const char* setup_verb(const char* file) { return has_extension(file, "inf") ? "Install" : nullptr; }

uint32_t setup_pause_ms(const char* file, bool presetup, bool temp_mode) {
  if (has_extension(file, "exe") || platform::is_executable_file(file)) return 0;
  if (presetup) return 200;
  return temp_mode ? 7000 : 1000;
}

void run_setup_program(char* command_line, bool presetup, const SetupProgramSurroundings& around) {
  append_command_tail(command_line, kScriptLineSize, around.command_tail);
  SetupCommand command;
  split_setup_command(command_line, &command);
  const char* verb = setup_verb(command.file);

  char full[kNameBufferSize];
  const char* file = command.file;
  if (file_exists(file)) {
    full_path(file, full);
    file = full;
  } else if (presetup) {
    char with_exe[kNameBufferSize] = {};
    // A pre-setup program that is not there is skipped without a word.
    if (!append_bounded_text(with_exe, sizeof(with_exe), file) ||
        !append_bounded_text(with_exe, sizeof(with_exe), ".exe") || !file_exists(with_exe))
      return;
  }

  platform::ProgramHandle program;
  if (!platform::start_program(file, command.parameters, verb, false, &program) &&
      // Once more with the text as written, the system now telling the user
      // what went wrong.
      !platform::start_program(command_line, command.parameters, verb, true, &program))
    return;

  if (!presetup && around.report_exit_code != nullptr) {
    // Waited for to its end, as a start-up script is; no pause after it.
    int exit_code = 0;
    if (platform::wait_for_exit_code(program, &exit_code) && exit_code != 0)
      around.report_exit_code(command.file, exit_code);
    platform::close_program(program);
    return;
  }
  if (around.temp_mode || presetup) {
    around.hide_start_window(true);
    platform::wait_until_idle(program, kIdleWaitMs);
    while (!platform::wait_for_program(program, kWaitStepMs)) platform::drop_one_window_message();
    around.hide_start_window(false);
  }
  platform::close_program(program);

  if (const uint32_t pause = setup_pause_ms(file, presetup, around.temp_mode)) around.sleep(pause);
}
