#pragma once

class TextList;

// Whether the user's mask selects an archived file. A mask that names a
// folder selects everything inside it ("docs" selects "docs\a.txt" but not
// "docs2\a.txt"); a mask with wildcards only in its name part selects by
// name part inside its folder and below; wildcards in the folder part make
// it one whole-text match. The module's own "__jax_" files are never
// selected by a name pattern. Case-blind in the user's locale.
bool mask_matches(const char* mask, const char* name);

// The first mask of masks that selects name, both taken without their unsafe
// prefixes (as the files would be extracted). Rewinds the list.
bool list_matches(TextList& masks, const char* name);
