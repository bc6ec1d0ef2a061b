/*
 * Picks the unit by thresholds and truncates by shifting: 34000 bytes gives 34000 >> 10 = 33 KB.
 */
#include "shell/size_text.h"

#include "platform/text.h"

void format_size(uint64_t bytes, char* out) {
  if (bytes < 10 * 1024)
    platform::format(out, "%u B", static_cast<unsigned>(bytes));
  else if (bytes < 10 * 1024 * 1024)
    platform::format(out, "%u KB", static_cast<unsigned>(bytes >> 10));
  else
    platform::format(out, "%u MB", static_cast<unsigned>(bytes >> 20));
}
