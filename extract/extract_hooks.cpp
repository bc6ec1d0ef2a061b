#include "extract/extract_hooks.h"
#include "extract/extract_prompts.h"

ExtractHooks& extract_hooks() {
  static ExtractHooks hooks;
  return hooks;
}

ExtractPrompts& extract_prompts() {
  static ExtractPrompts prompts;
  return prompts;
}
