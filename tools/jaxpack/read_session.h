#pragma once
#include <string>

#include "tools/jaxpack/archive_scan.h"
#include "tools/jaxpack/command_line.h"

namespace jaxpack {

// What "l" and "t" share: the archive opened, the password taken when one
// was given or the headers need one. Returns kExitOk or the exit code
// after a message.
int open_for_reading(const CommandLine& command, ArchiveScanner& scanner);

// The file of the volume after path, beside it: under the name its scheme
// gives, else under the other scheme's, as the module looks. Empty when
// neither is there.
std::string next_volume_file(const std::string& path, bool new_numbering);

// The printable name of a block of any kind, for messages.
std::string block_label(const ScannedBlock& block);

}  // namespace jaxpack
