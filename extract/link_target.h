#pragma once

// Whether a symbolic link made at link_name (a safe path relative to the
// destination, the current folder, "\" or "/" between components) with the
// given target leads only to places inside the destination: now, and
// whatever later entries of the archive add.
//
// The target is resolved as the system would, from the link's own folder:
// it must be relative; ".." may climb only out of a folder that exists as a
// real folder and never above the destination; a link on the way (one made
// earlier in the run or one that was there) is resolved by its own target
// under the same rules. Past a component that is missing or no folder only
// names may follow, as what is made there later is held to these rules
// too. Anything else, including a link with no target and more than 40
// links on the way, is refused.
bool link_stays_inside(const char* link_name, const char* target);
