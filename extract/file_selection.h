#pragma once

struct SfxOptions;
struct DataBlock;

// Which archived files an extraction takes.

// The name is one of the options' exclude masks, or there are keep masks and
// none of them holds it.
bool is_excluded(SfxOptions& options, const char* name);

// The 1-based position of the first include mask that selects the block's
// narrow name, or 0 when none does, the name is excluded, or either name is
// too long for a name buffer. exact, when given, tells whether that mask is
// the name itself.
int selected_mask(SfxOptions& options, const DataBlock& block, bool* exact = nullptr);
