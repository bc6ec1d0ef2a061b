#include "platform/system_version.h"

namespace platform {
int nt_major_version() { return 0; }
}  // namespace platform
