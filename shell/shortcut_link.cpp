/*
 * Wraps the platform's shell-link calls for the Shortcut command. It maps the script's folder
 * kinds to the system's special folders, works out a link's working folder from its target, and
 * passes the folder-change notice on.
 */
#include "shell/shortcut_link.h"

#include "platform/shell_links.h"
#include "runtime/bounded_copy.h"
#include "runtime/name_parts.h"

namespace {
platform::SpecialFolder special_folder_of(ShortcutFolder folder) {
  switch (folder) {
    case ShortcutFolder::programs:
      return platform::SpecialFolder::programs;
    case ShortcutFolder::start_menu:
      return platform::SpecialFolder::start_menu;
    case ShortcutFolder::startup:
      return platform::SpecialFolder::startup;
    case ShortcutFolder::desktop:
      // Desktop, and any value outside the enum, falls through to the desktop folder below.
      break;
  }
  return platform::SpecialFolder::desktop;
}
}  // namespace

bool create_shortcut(const char* target, const char* link_path, const char* description,
                     const char* arguments, const char* icon_location) {
  // The program runs in its own folder: a drive's root keeps its separator.
  char working_folder[kNameBufferSize];
  copy_bounded(working_folder, target, sizeof(working_folder));
  // Taking the name off the target leaves its folder. An empty result, from a target with no
  // folder part, passes null, so the link gets no working folder.
  remove_name_part(working_folder);
  return platform::create_shell_link(target, link_path, description, arguments, icon_location,
                                     working_folder[0] ? working_folder : nullptr);
}

void special_folder_path(ShortcutFolder folder, char* out) {
  platform::special_folder_path(special_folder_of(folder), out, kNameBufferSize);
}

void notify_folder_changed(const char* folder) { platform::notify_folder_changed(folder); }
