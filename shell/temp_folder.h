#pragma once

// The temporary folder of TempMode: a fresh folder "JaxSFX<n>" in the
// system's folder for temporary files, the destination of the run, removed
// with everything in it at the end.

// Makes the folder to use and writes its name into out (kNameBufferSize
// bytes): the first of JaxSFX0, JaxSFX1, ... that did not exist yet. Empty
// when no name fits or no folder can be made.
void prepare_temp_folder(char* out);

// Removes the current folder with everything in it, after stepping out of
// it, when it is a temporary folder of this kind: its name begins with
// "JaxSFX" (in any case) and it lies directly in the system's folder for
// temporary files; not when the user declined the temporary mode. A folder
// prepare_temp_folder made that was not used goes when it is still empty.
void remove_temp_folder();
