#pragma once
// STUB
inline void save_chosen_path(const char*) {}
inline void load_saved_path(char*) {}
