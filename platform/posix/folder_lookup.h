#pragma once

// The file layer's way of reaching folders and matching names (files.cpp),
// for the other POSIX parts that act inside the destination.
namespace platform {

// Opens the folder path for reading (an fdopendir and *at() base) as the
// file layer reaches a file's parent: a relative path from the current
// folder, folder by folder or in one openat2 call, with no symbolic link on
// the way or at its end followed; an absolute path the usual way. The
// descriptor (close-on-exec), or -1 with errno set.
int open_folder_without_links(const char* path);

// Whether name matches pattern as folder searches match: "*" any run, "?"
// one character, ASCII letters without regard to case, "*.*" every name.
bool name_matches_pattern(const char* pattern, const char* name);

}  // namespace platform
