#pragma once
#include <cstddef>

#include "runtime/name_parts.h"

// The file name of the volume that follows name in its set, written over
// name (a buffer of size bytes). Two schemes exist: the new one counts in
// the name before the extension (x.part1.jax, x.part2.jax, ...), the old one
// in the extension (x.jax, x.j00, x.j01, ...). Either way an installer's
// ".exe" or ".sfx" (any case), an empty extension or none at all stands for
// ".jax" first, so an installer can be the first volume of its set. The
// result is cut to the buffer when it would not fit.
void next_volume_name(char* name, bool old_style, size_t size = kNameBufferSize);
