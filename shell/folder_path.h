#pragma once

// Creates the folders of a path the installer itself chose (a destination,
// a shortcut's folder), written with either separator: every folder along
// it, and with parents_only clear the last one too.
void create_folder_path(const char* path, bool parents_only);

// In place: every "\" of a path written the Windows way (as scripts are)
// becomes the separator of the system, which shows it.
void use_native_separators(char* path);
