/*
 * Hands out one shared ArchiveHooks, created on first call with every hook null.
 */
#include "archive/archive_hooks.h"

ArchiveHooks& archive_hooks() {
  static ArchiveHooks hooks;
  return hooks;
}
