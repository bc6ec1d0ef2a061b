#pragma once
#include <cstddef>

// The Linux module's own options, written before a "--" on the command
// line (what follows "--" is the command tail for the setup program):
//   --help         the usage; nothing is written (also -h and -?)
//   --list         names, sizes, dates and methods of the archived files
//   --check        every file read and its CRC checked; nothing is written
//   --info         title, sizes, file count, whether anything is encrypted
//   --target DIR   the destination, not asked for (created when missing)
//   --accept       the license accepted without asking
//   --noexec       no program of the package runs: no Setup or Presetup
//                  program is started, no startup entry (Shortcut=T) made
struct ModuleOptions {
  bool help = false;
  bool list = false;
  bool check = false;
  bool info = false;
  bool accept = false;
  bool no_exec = false;
  char target[1024] = {};
  bool has_target = false;
};

// Takes the options out of command_tail (tail_size bytes), leaving the tail
// for the setup program; a tail with neither options nor "--" stays as it
// is. False for an unknown "--" option or --target without a folder.
bool take_module_options(char* command_tail, size_t tail_size, ModuleOptions* options);

// The usage text, as --help writes it.
const char* module_usage();

// The Linux installer from its options to its end: the options that only
// inspect the archive, or the installation with the terminal front end
// (standard input and output are terminals and no silent switch was given)
// or the headless one. Never returns.
[[noreturn]] void run_with_module_options();
