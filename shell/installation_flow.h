#pragma once

class InstallerFace;

// The installation from the start window's set-up to its end, as steps that
// every front end drives: the headless run one after the other, a window
// front end from its start window's handlers. Everything the steps show or
// ask goes through face.

// The start window's set-up: the destination field starts at the current
// folder, the comment is read, the script's set-up phases run with the
// start text (or the instructions) and the license between them, the
// archive is surveyed before the temporary folder phase (a damaged or cut
// short archive ends the run with exit code 3, a volume of the set nobody
// supplies with 1, both before anything is created), and the destination is
// locked as the script asks. True when the installation is
// to start by itself (a silent run that nobody cancelled).
bool begin_installation(InstallerFace& face);

// What a press of Install leads to.
enum class InstallOutcome {
  close_window,  // the start window ends (done, or the destination failed)
  stay_open,     // errors were shown; the button now reads "Close"
};

// Install (or Close, once finished): refuses a destination whose file
// system has too little room for the files (less what the files they replace
// take; exit code 5, nothing created), creates the destination folder and
// makes it current, saves it, runs the pre-extraction phases, extracts, runs
// the shortcut phase, and with errors shows the summary.
InstallOutcome press_install(InstallerFace& face);

// The line that tells, before Install, the room the installation needs in
// destination and the room there is ("Space needed: %s, free: %s") into
// line (kMessageLineSize bytes); empty before the archive was surveyed or
// when the system cannot tell the free space.
void format_space_line(const char* destination, char* line);

// Cancel: during extraction it asks the extraction to stop; true when the
// start window ends (not extracting, or no errors shown yet).
bool press_cancel();

// The setup phase, when nothing failed or was cancelled: once per run, so
// that a front end can run it before its closing line.
void run_setup_phase();

// After the start window has ended: the setup phase (unless run already),
// the temporary folder, the wiped password, the exit code
// (255 after a cancel). Ends the process.
[[noreturn]] void end_installation_process();
