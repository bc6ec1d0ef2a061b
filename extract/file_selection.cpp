#include "extract/file_selection.h"

#include <cstring>

#include "archive/block_records.h"
#include "archive/sfx_options.h"
#include "runtime/mask_match.h"
#include "runtime/name_compare.h"
#include "runtime/name_parts.h"

bool is_excluded(SfxOptions& options, const char* name) {
  if (list_matches(options.exclude_masks, name)) return true;
  if (options.keep_masks.count() > 0) return !list_matches(options.keep_masks, name);
  return false;
}

namespace {
size_t wide_length(const char16_t* text) {
  size_t n = 0;
  while (text[n]) n++;
  return n;
}
}  // namespace

int selected_mask(SfxOptions& options, const DataBlock& block, bool* exact) {
  if (exact) *exact = false;
  if (std::strlen(block.name) >= static_cast<size_t>(kNameBufferSize) ||
      wide_length(block.wide_name) >= static_cast<size_t>(kNameBufferSize))
    return 0;
  if (is_excluded(options, block.name)) return 0;
  options.include_masks.rewind();
  const char* mask = nullptr;
  int position = 0;
  while (options.include_masks.next_text(&mask, nullptr)) {
    position++;
    if (mask_matches(mask, block.name)) {
      if (exact) *exact = compare_nocase(mask, block.name) == 0;
      return position;
    }
  }
  return 0;
}
