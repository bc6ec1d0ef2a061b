/*
 * Translates a dialog when it initialises and rescales it when its catalogue entry has scale
 * percentages. The caption and each child's text are looked up under the dialog's name. The dialog
 * is resized first, and then each child is moved and resized. The per-child work runs as a
 * callback of the child enumeration, with a ChildWalk carrying the catalogue, scale, dialog
 * rectangle and frame. The hook sets the right-to-left layout at the set-font message.
 */
#include "shell/dialog_translation.h"

#include "shell/dialog_geometry.h"

namespace {
constexpr int kDialogTextSize = 1024;

// Sets the window's text to its translation; an empty text stays empty.
void translate_window_text(const MessageCatalogue& catalogue, const char* dialog_name,
                           platform::WindowHandle window) {
  char text[kDialogTextSize];
  // A failed or empty read returns here, so an empty text is never looked up; the translation is
  // written over the same buffer.
  if (platform::window_text(window, text, sizeof(text)) <= 0) return;
  lookup_translation(catalogue, text, text, sizeof(text), dialog_name, kKindDialog);
  platform::set_window_text(window, text);
}

struct ChildWalk {
  const MessageCatalogue& catalogue;
  const char* dialog_name;
  DialogScale scale;
  platform::WindowRect dialog;
  DialogFrame frame;  // its height without the system's dialog frame
};

void translate_child(platform::WindowHandle child, void* context) {
  const ChildWalk& walk = *static_cast<const ChildWalk*>(context);
  translate_window_text(walk.catalogue, walk.dialog_name, child);
  if (!walk.scale.scaled()) return;
  platform::place_window(child, scaled_child_placement(platform::window_rect(child), walk.dialog,
                                                       walk.frame.width, walk.frame.height, walk.scale));
}
}  // namespace

void translate_dialog(const MessageCatalogue& catalogue, const char* dialog_name,
                      platform::WindowHandle window) {
  const DialogScale scale = dialog_scale_factors(catalogue, dialog_name);
  const platform::WindowRect dialog = platform::window_rect(window);
  const platform::WindowRect client = platform::client_rect(window);
  DialogFrame frame = dialog_frame(dialog, client);
  if (scale.scaled()) {
    const DialogSize size = scaled_dialog_size(client, frame, scale);
    platform::resize_window(window, size.width, size.height);
  }
  translate_window_text(catalogue, dialog_name, window);
  // This is taken off only after the dialog is sized: the dialog's own size uses the full frame,
  // while the child placements subtract only the rest of the height.
  frame.height -= platform::dialog_frame_height();
  ChildWalk walk{catalogue, dialog_name, scale, dialog, frame};
  platform::for_each_child_window(window, translate_child, &walk);
}

void apply_layout_direction(const MessageCatalogue& catalogue, platform::WindowHandle window) {
  if (catalogue.right_to_left) platform::set_right_to_left_layout(window);
}

void dialog_message_hook(platform::WindowHandle window, unsigned message, const char* dialog_name) {
  if (message == platform::kMessageSetFont) apply_layout_direction(message_catalogue(), window);
  if (message == platform::kMessageInitDialog) translate_dialog(message_catalogue(), dialog_name, window);
}
