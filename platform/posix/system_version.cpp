/*
 * Reports no Windows version: major version zero, never Windows 95.
 */
#include "platform/system_version.h"

namespace platform {
int nt_major_version() { return 0; }
bool is_windows95() { return false; }
}  // namespace platform
