#pragma once
#include <cstddef>

// The first of the names prefix + n + suffix (n = 0, 1, 2, ... in decimal)
// under which no file or folder exists, into out (size bytes). False, out
// empty, when such a name does not fit.
bool free_numbered_name(const char* prefix, const char* suffix, char* out, size_t size);

// The same, with the first name that take accepts: take claims the name (it
// creates the entry, say) and fails when it exists.
bool free_numbered_name(const char* prefix, const char* suffix, char* out, size_t size,
                        bool (*take)(const char* name));
