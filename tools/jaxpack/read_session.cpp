/*
 * Gives the reading commands what they share: opening an archive with the password step, finding
 * the file of the next volume, and naming any block in messages.
 */
#include "tools/jaxpack/read_session.h"

#include <cstdio>

#include "archive/volume_name.h"
#include "crypt/secure_wipe.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/listing_format.h"
#include "tools/jaxpack/password_input.h"

namespace jaxpack {

int open_for_reading(const CommandLine& command, ArchiveScanner& scanner) {
  std::string error;
  if (!scanner.open(command.archive, error)) {
    std::fprintf(stderr, "jaxpack: %s\n", error.c_str());
    // A file that is there but holds no archive is a failed check.
    return error.rfind("cannot", 0) == 0 ? kExitMinor : kExitCrc;
  }
  if (command.password.given) {
    std::string password;
    if (!resolve_password(command.password, false, password)) return kExitFatal;
    scanner.set_password(password);
    // The local copy is wiped once the scanner has been given the password.
    secure_wipe(password.data(), password.size());
  } else if (scanner.headers_encrypted()) {
    std::fputs("jaxpack: the headers are encrypted: give the password with -p\n", stderr);
    return kExitFatal;
  }
  return kExitOk;
}

std::string next_volume_file(const std::string& path, bool new_numbering) {
  // The first pass uses the scheme new_numbering selects, and the second pass tries the other
  // scheme.
  for (const bool old_style : {!new_numbering, new_numbering}) {
    char name[kNameBufferSize] = {};
    // The buffer must keep 8 spare bytes for next_volume_name to lengthen the name. The
    // zero-initialised buffer supplies the terminator after the copy.
    if (path.size() >= sizeof(name) - 8) return {};
    path.copy(name, path.size());
    next_volume_name(name, old_style);
    if (FILE* file = std::fopen(name, "rb")) {
      std::fclose(file);
      return name;
    }
  }
  return {};
}

std::string block_label(const ScannedBlock& block) {
  if (const DataBlock* data = block.data_block()) return display_name(*data);
  char text[32];
  std::snprintf(text, sizeof text, "block 0x%02X", block.head.type);
  return text;
}

}  // namespace jaxpack
