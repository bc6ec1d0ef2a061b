/*
 * One process-wide hook record, made on first call, hooks null.
 */
#include "extract/extract_hooks.h"

ExtractHooks& extract_hooks() {
  static ExtractHooks hooks;
  return hooks;
}
