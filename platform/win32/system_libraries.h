#pragma once
// Every library the module loads itself comes through here: the one place
// that decides where a system library is taken from.
#include <windows.h>

namespace platform {
// The system library of that file name ("riched20.dll"), from the system's
// own folder only (or as the system maps it by itself: a library it always
// takes from its folder, the common controls the module's manifest asks
// for); nullptr when it cannot be loaded. Never from the program's folder
// or the current one.
HMODULE load_system_library(const char* name);
}  // namespace platform
