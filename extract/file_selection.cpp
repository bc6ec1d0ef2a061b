/*
 * Decides selection by masks: exclusion wins over everything, keep masks then narrow the set, and
 * include masks are tried in order, the first match giving its position.
 */
#include "extract/file_selection.h"

#include "extract/sfx_options.h"
#include "runtime/mask_match.h"
#include "runtime/name_compare.h"

bool is_excluded(SfxOptions& options, const char* name) {
  if (list_matches(options.exclude_masks, name)) return true;
  // With keep masks present, a name that none of them matches counts as excluded.
  if (options.keep_masks.count() > 0) return !list_matches(options.keep_masks, name);
  return false;
}

int selected_mask(SfxOptions& options, const char* name, bool* exact) {
  if (exact) *exact = false;
  if (is_excluded(options, name)) return 0;
  options.include_masks.rewind();
  const char* mask = nullptr;
  int position = 0;
  while (options.include_masks.next_text(&mask, nullptr)) {
    position++;
    if (mask_matches(mask, name)) {
      if (exact) *exact = compare_nocase(mask, name) == 0;
      return position;
    }
  }
  return 0;
}
