#pragma once

// Extracts every file of the archive in archive_name (the module file) into
// the current folder. The outcome is in ExitStatus, which starts anew here.
void install_archive(const char* archive_name);

// Reads every file of the archive as install_archive would, checking the
// CRCs, but creates and writes nothing; the outcome is in ExitStatus as an
// installation would leave it.
void check_archive(const char* archive_name);
