#pragma once
#include <cstdint>

struct LocalTime;

// Creates one folder and gives it attributes. 0 created; 2 a parent is
// missing; 1 any other failure, such as an existing file or folder.
int create_folder(const char* name, const char16_t* wide, uint32_t attributes);

// Creates every folder along a path. Each "\" ends a prefix that is created
// (a "/" does not); prefixes that exist, a bare drive, or the server and share
// of a network path simply fail. Unless parents_only, the whole path is
// created too when it does not end in a separator.
void create_path(const char* name, const char16_t* wide, bool parents_only);

// Sets a folder's times (absent and "no time" ones stay), also when it is
// read-only. Takes the narrow name only.
void set_folder_times(const char* name, const LocalTime* mtime, const LocalTime* ctime = nullptr,
                      const LocalTime* atime = nullptr);
