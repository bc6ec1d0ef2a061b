#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/script_reader.h"

// Running the script's Setup and Presetup programs.

// Runs the program of a Setup (presetup false) or Presetup (presetup true)
// command. command_line is the script's argument in a writable buffer of
// kScriptLineSize bytes; it is taken apart in place. The self-extractor's
// own command tail is passed on to the program; in temporary mode, and
// always for a pre-setup program, the start window hides until the program
// has ended. On Linux a setup program is always waited for, as a start-up
// script is: its output comes before the installer's last line, and a
// failing exit code is reported (a message, and exit code 1 for the module).
void run_setup_program(char* command_line, bool presetup);

// What run_setup_program takes from the process around it.
struct SetupProgramSurroundings {
  const char* command_tail;  // the switches the self-extractor was given
  bool temp_mode;
  void (*hide_start_window)(bool hide);  // called around the wait only
  void (*sleep)(uint32_t milliseconds);
  // Null: a setup program is started and not waited for (Windows). Else it
  // is waited for, and called with the file and its exit code when that is
  // not 0.
  void (*report_exit_code)(const char* file, int exit_code) = nullptr;
};
void run_setup_program(char* command_line, bool presetup, const SetupProgramSurroundings& around);

// --- The steps, one by one.

// Appends the command tail to command_line (size bytes), a blank between
// unless the tail begins with one. What does not fit is cut off, never in
// the middle of a character.
void append_command_tail(char* command_line, size_t size, const char* tail);

// A command line taken apart: the file to start and its parameters (empty
// when there are none).
struct SetupCommand {
  char* file;
  const char* parameters;
  char slash_parameters[kScriptLineSize];  // parameters that began with "/"
};

// Splits command_line in place. A leading double quote is skipped and the
// quoted text runs to the next double quote; otherwise the file ends at the
// first blank. A switch written straight after the file name ("setup.exe/s")
// starts the parameters when the text before the "/" names an existing file
// (not a folder): then the file is that text and the parameters are "/s".
// Otherwise the "/" belongs to the name, as a folder separator.
void split_setup_command(char* command_line, SetupCommand* command);

// The verb to start the file with: "Install" for an ".inf" file, otherwise
// none (null), the default action.
const char* setup_verb(const char* file);

// How long to pause after starting the file, in milliseconds: nothing after
// a program (an ".exe" file, or where the system marks programs so, an
// executable file), otherwise 7000 for a setup program in temporary mode, 1000
// for other setup programs and 200 for a pre-setup program.
uint32_t setup_pause_ms(const char* file, bool presetup, bool temp_mode);
