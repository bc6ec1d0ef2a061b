#pragma once

// The installation without a window, for scripted runs and for systems where
// the module has no dialogs: messages go to the diagnostic output, progress
// lines (when not silent) to standard output, the replace question takes the
// overwrite_all / skip_all answer or else keeps the existing file, and a
// password comes only from the environment variable JAXSFX_PASSWORD, and only
// on POSIX systems.
// A next volume that is not found beside the current one is absent (exit
// code 1).
void install_headless_hooks();

// Extracts the module's own archive into the current folder.
void run_headless_installation();
