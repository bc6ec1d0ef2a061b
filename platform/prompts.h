#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dialog_windows.h"

// The questions put to the user during the installation, as the Windows
// build's modal dialogs owned by owner (the start dialog, or null). Each
// dialog procedure calls the dialog hook first (platform/dialog_hooks.h).
// The POSIX build has no implementation of these (its front ends ask in
// their own way).
namespace platform {

// "GETPASSWORD1": the password for file_name into out (size bytes); false
// when cancelled.
bool prompt_password(WindowHandle owner, const char* file_name, char* out, size_t size);

// "ASKNEXTVOL": the next volume's name, which the user may edit or browse
// for (name: size bytes, in and out); false when cancelled.
bool prompt_next_volume(WindowHandle owner, char* name, size_t size);

// "REPLACEFILEDLG": the existing file name against an incoming one of
// new_size bytes and DOS date-time new_dos_time. The answer is the
// dialog's own: 1 Yes, 2 No, 3 Yes to All, 4 Rename, 5 Cancel, 6 No to All.
int prompt_replace(WindowHandle owner, const char* name, uint32_t new_size, uint32_t new_dos_time);

// "RENAMEDLG": a new name for name (size bytes, in and out); false when
// cancelled.
bool prompt_rename(WindowHandle owner, char* name, size_t size);

// The shell's folder browser with title; the chosen folder into out (size
// bytes); false when none was chosen.
bool browse_for_folder(WindowHandle owner, const char* title, char* out, size_t size);

// The open-file dialog: name (size bytes) in and out; filter_name names
// the "*.*" filter. False when cancelled.
bool open_file_dialog(WindowHandle owner, const char* title, char* name, size_t size,
                      const char* filter_name);

// value in the user's locale: no decimals, groups of three digits split by
// the locale's thousands separator, a negative number in parentheses. out
// gets at most size bytes (20 hold every 32-bit value), terminated; empty
// when it cannot hold the result.
void format_number(int64_t value, char* out, size_t size);

}  // namespace platform
