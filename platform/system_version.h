#pragma once

namespace platform {
// The major version of a Windows NT system (4 for NT 4.0, 5 for 2000 and XP,
// ...), 0 for Windows 9x, asked once and then kept. 0 on POSIX: neither the
// NT 4 exception of the delete action nor deleting at the next start applies
// there.
int nt_major_version();
// True on Windows 95 (a 9x system with a build number below 1998), whose
// browser control takes no UTF-8 documents. False everywhere else.
bool is_windows95();
}  // namespace platform
