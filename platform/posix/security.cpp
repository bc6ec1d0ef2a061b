#include "platform/security.h"

// POSIX file systems keep neither NTFS descriptors nor named streams; the
// archive's copies of them are passed over here.
namespace platform {

bool has_ntfs_extras() { return false; }

bool enable_privilege(const char*) { return false; }

bool set_file_security(const char*, const char16_t*, uint32_t, const void*) { return false; }

}  // namespace platform
