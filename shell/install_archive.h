#pragma once

// Extracts every file of the archive in archive_name (the module file) into
// the current folder. The outcome is in ExitStatus, which starts anew here.
void install_archive(const char* archive_name);
