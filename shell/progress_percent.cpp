/*
 * Computes the progress bar's whole percentage from done and total counts.
 */
#include "shell/progress_percent.h"

uint32_t progress_percent(uint32_t done, uint32_t total) {
  if (done > 1000000) {
    done >>= 8;
    total >>= 8;
  }
  if (total == 0) return 0;
  if (done > total) return 100;
  return done * 100 / total;
}
