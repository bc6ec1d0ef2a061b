#pragma once

// Places where the extraction hands over to parts that plug in later. With a
// hook left null the extraction does without: no 8.3 short name is ever
// freed. (The volume switch is the archive layer's hook.)
struct ExtractHooks {
  // Renames a file whose 8.3 short name blocks name out of the way and
  // back; true when it did.
  bool (*free_short_name)(const char* name, const char16_t* wide) = nullptr;
};

ExtractHooks& extract_hooks();
