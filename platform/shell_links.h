#pragma once
#include <cstddef>

// Shortcuts (shell links) to programs, and the folders that hold them.
namespace platform {

// The extension of a link file: Windows shell links, freedesktop.org
// desktop entries elsewhere.
#ifdef _WIN32
constexpr const char kShortcutExtension[] = ".lnk";
#else
constexpr const char kShortcutExtension[] = ".desktop";
#endif

enum class SpecialFolder { desktop, programs, start_menu, startup };

// The folder's path into out (size bytes); false, out empty, when the system
// names none or it does not fit.
//
// POSIX: the desktop is $XDG_DESKTOP_DIR or ~/Desktop; programs and the start
// menu are $XDG_DATA_HOME/applications (~/.local/share/applications);
// startup is $XDG_CONFIG_HOME/autostart (~/.config/autostart). A variable
// that is not an absolute path is not used.
bool special_folder_path(SpecialFolder folder, char* out, size_t size);

// Writes the link file link_path that starts target with arguments in the
// target's working_folder. description, arguments, icon_location and
// working_folder may be null (none). True when the link file was saved.
bool create_shell_link(const char* target, const char* link_path, const char* description,
                       const char* arguments, const char* icon_location, const char* working_folder);

// Tells the desktop that the folder's contents changed; nothing on POSIX,
// where file managers watch their folders themselves.
void notify_folder_changed(const char* folder);

}  // namespace platform
