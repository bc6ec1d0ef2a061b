/*
 * Thin forwarders from the runtime's file calls to the platform layer, which pass the narrow and
 * optional wide names through unchanged. Existence is read from the attribute word, and full_path
 * falls back to the name itself.
 */
#include "runtime/file_operations.h"

#include "runtime/bounded_copy.h"
#include "platform/files.h"

uint32_t get_attributes(const char* name, const char16_t* wide) {
  return platform::get_attributes(name, wide);
}

bool set_attributes(const char* name, const char16_t* wide, uint32_t attributes) {
  return platform::set_attributes(name, wide, attributes);
}

bool clear_attributes(const char* name, const char16_t* wide) {
  return platform::set_attributes(name, wide, 0);
}

bool file_exists(const char* name, const char16_t* wide) {
  return get_attributes(name, wide) != kNoAttributes;
}

bool delete_file(const char* name, const char16_t* wide) { return platform::delete_file(name, wide); }

void full_path(const char* name, char* out) {
  // When the platform call fails, out receives a bounded copy of name instead of whatever the
  // failed call left behind.
  if (!platform::full_path(name, out, platform::kPathSize)) copy_bounded(out, name, platform::kPathSize);
}

bool move_file(const char* from, const char16_t* from_wide, const char* to, const char16_t* to_wide) {
  return platform::move_file(from, from_wide, to, to_wide);
}
