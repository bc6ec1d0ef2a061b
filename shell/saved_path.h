#pragma once

// SavePath: the destination the user chose is kept for the next run of an
// installer with the same default destination (the script's Path).

// The name the chosen folder is kept under: path with every "/", ":" and
// "\" turned into "%" (kNameBufferSize bytes).
void saved_path_value_name(const char* path, char* out);

// Keeps path as the folder chosen for the script's default_path; nothing
// unless the script asked for it (save_path) and has a default path. The
// installation calls it once it has made path its current folder: a path
// that is not a full one is kept as the current folder's full path.
void save_chosen_path(const char* path);

// Replaces path (kNameBufferSize bytes) by the folder kept for it, when the
// script asked for it and one was kept that fits; otherwise path stays.
void load_saved_path(char* path);
