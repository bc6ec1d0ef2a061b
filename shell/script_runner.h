#pragma once

// Runs the installation script (the archive comment) in one phase
// (ScriptPhase): the whole script is read again, and every command that acts
// in the phase is carried out, in the order of the text. Without a script
// nothing happens. What the commands show (texts, caption, destination,
// questions) goes to the installed InstallerFace.
void run_script(int phase);
