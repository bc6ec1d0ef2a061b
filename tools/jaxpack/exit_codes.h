#pragma once

namespace jaxpack {

// jaxpack's exit codes. They follow the module's own meaning of 0 to 3, so
// scripts that drive both read them alike.
enum ExitCode : int {
  kExitOk = 0,
  // A minor error: an input could not be read (and "a" then writes
  // nothing) or was left out (the archive holds the rest), or "l" and "t"
  // skipped something they could not check.
  kExitMinor = 1,
  kExitFatal = 2,  // bad command line, or the output could not be written
  kExitCrc = 3,    // an archive failed a CRC or a structure check
};

}  // namespace jaxpack
