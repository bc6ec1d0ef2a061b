#pragma once

namespace platform {
// The module's built-in text for a string-table id into out (terminated);
// returns its length, 0 when the id has no text.
int load_string(int id, char* out, int size);
// The module carries a dialog template of that name (none on POSIX, which
// has no resources).
bool has_dialog_resource(const char* name);
}  // namespace platform
