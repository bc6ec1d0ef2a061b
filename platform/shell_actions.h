#pragma once
#include <cstddef>
// STUB
namespace platform { inline bool program_files_folder(char* out, size_t) { out[0] = 0; return false; } }
