#pragma once

struct SfxOptions;

// Which archived files an extraction takes.

// The name is one of the options' exclude masks, or there are keep masks and
// none of them holds it.
bool is_excluded(SfxOptions& options, const char* name);

// The 1-based position of the first include mask that selects name (the
// name an archived file goes by, as it is shown and created), or 0 when none
// does or the name is excluded. exact, when given, tells whether that mask
// is the name itself.
int selected_mask(SfxOptions& options, const char* name, bool* exact = nullptr);
