#pragma once
// STUB
inline void prepare_temp_folder(char* out) { out[0] = 0; }
inline void remove_temp_folder() {}
