#pragma once

// The platform side of the installer's actions around the extraction, for
// the script's commands: the system's folders (programs, temporary files),
// its version, started programs, whole-folder removal, links and the saved
// settings.
#include "platform/folder_removal.h"
#include "platform/program_start.h"
#include "platform/saved_settings.h"
#include "platform/shell_links.h"
#include "platform/system_folders.h"
#include "platform/system_version.h"
