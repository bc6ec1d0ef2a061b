#pragma once

namespace jaxpack {

// Temporary outputs that a signal ending the run (SIGINT, SIGTERM, SIGHUP)
// must not leave behind. A handler installed with the first one removes
// every temporary file guarded at that moment and then ends the process
// by the same signal, with its default action; a signal the process was
// started with ignored stays ignored. The handler only reads what it needs
// (paths kept from before) and calls unlink, which is safe in a handler.

// Guards a path; the number returned releases it (-1: too many guarded at
// once, the path is not guarded).
int guard_temporary_file(const char* path);
// Stops guarding: the file was renamed into place or removed.
void release_temporary_file(int guard);

// Creates a file from a mkstemp template (which gets its name) and guards
// it, with those signals held back between the two steps so that none can
// leave it behind. The descriptor, or -1 with errno set; guard gets what
// releases it. POSIX builds only.
int create_guarded_temporary(char* name_template, int& guard);

}  // namespace jaxpack
