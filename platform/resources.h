#pragma once

namespace platform {
// The module's built-in text for a string-table id into out (terminated);
// returns its length, 0 when the id has no text.
int load_string(int id, char* out, int size);
}  // namespace platform
