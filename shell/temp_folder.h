#pragma once

// The temporary folder of TempMode: a fresh folder "JaxSFX<n>" in the
// system's folder for temporary files, the destination of the run, removed
// with everything in it at the end.

// The name of the folder to use into out (kNameBufferSize bytes): the first
// of JaxSFX0, JaxSFX1, ... that does not exist yet. Empty when the name
// does not fit. The folder is created like any destination.
void prepare_temp_folder(char* out);

// Removes the current folder with everything in it, after stepping out of
// it, when it is a temporary folder of this kind: its name begins with
// "JaxSFX" (in any case) and it lies directly in the system's folder for
// temporary files. Nothing when the user declined the temporary mode.
void remove_temp_folder();
