#pragma once
#include <cstddef>

// Zeroes bytes that held a secret (a password, a derived key, a hash state
// fed with either). A plain memset before an object dies is a dead store the
// optimiser may drop; this one is always carried out.
void secure_wipe(void* data, size_t bytes);

// Zeroes the stack area just below the caller's frame, where the frames of
// functions it has called (hash rounds, key expansion) left copies of
// secrets in their locals. Call it after the last of those calls returns.
void wipe_stack_below();
