#pragma once
#include "platform/dialog_windows.h"

// The start dialog's message pane: a rich-edit control that lists lines,
// error lines bold and dark red. Windows only.
namespace platform {

// Puts a read-only rich-edit control with the same id and place in
// the place of the dialog's edit control id, with the dialog's font and
// room for 4,194,304 characters. When it cannot be created the edit control
// stays and shows the lines without colours.
void replace_with_rich_edit(WindowHandle dialog, int id);
// Empties the pane.
void clear_pane(WindowHandle pane);
// Adds text and a line break at the end of the pane.
void append_pane_line(WindowHandle pane, const char* text, bool error);

}  // namespace platform
