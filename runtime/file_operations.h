#pragma once
#include <cstdint>

// Operations on files and folders by name. Each takes the narrow (ANSI) name
// and an optional wide one; the wide one is used where the platform takes
// wide names and it is not empty.

constexpr uint32_t kNoAttributes = 0xFFFFFFFF;

// The attribute word, or kNoAttributes when the name does not exist.
uint32_t get_attributes(const char* name, const char16_t* wide = nullptr);
bool set_attributes(const char* name, const char16_t* wide, uint32_t attributes);
bool clear_attributes(const char* name, const char16_t* wide = nullptr);
bool file_exists(const char* name, const char16_t* wide = nullptr);
// A folder test on an attribute word from get_attributes.
inline bool is_folder_attributes(uint32_t attributes) {
  return attributes != kNoAttributes && (attributes & 0x10) != 0;
}
// A symbolic link, junction or other reparse point, by its attribute word.
inline bool is_link_attributes(uint32_t attributes) {
  return attributes != kNoAttributes && (attributes & 0x400) != 0;
}
bool delete_file(const char* name, const char16_t* wide = nullptr);

// The absolute form of name into out (1024 bytes); name itself when the
// platform cannot give one.
void full_path(const char* name, char* out);
// Renames a file or folder; fails when to exists.
bool move_file(const char* from, const char16_t* from_wide, const char* to, const char16_t* to_wide);
