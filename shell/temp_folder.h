#pragma once

// The temporary folder of TempMode: a fresh folder "JaxSFX<n>" in the
// system's folder for temporary files, the destination of the run, removed
// with everything in it at the end.

// Makes the folder to use and writes its name into out (kNameBufferSize
// bytes): the first of JaxSFX0, JaxSFX1, ... that did not exist yet, made
// so that only the user running the installer can enter it (mode 0700 on
// POSIX). Empty when no name fits or no folder can be made.
void prepare_temp_folder(char* out);

// Removes the folder prepare_temp_folder made, with everything in it, after
// stepping out of it, when the run stands in it: the current folder is that
// very folder (the same device and inode, or file index), not merely one of
// a similar name. Not when the user declined the temporary mode. A folder
// prepare_temp_folder made that was not used goes when it is still empty.
void remove_temp_folder();
