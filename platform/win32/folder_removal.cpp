#include "platform/folder_removal.h"

#include <windows.h>

#include <string.h>

#include "platform/text.h"

namespace platform {

namespace {
// Deeper trees than this are left alone rather than risking the stack.
constexpr int kMaxDepth = 256;

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Appends "\" and name to the path of length n in path (kPathSize bytes);
// the new length, or 0 when it does not fit.
size_t append_name(char* path, size_t n, const char* name) {
  const size_t length = strlen(name);
  if (n + 1 + length >= static_cast<size_t>(kPathSize)) return 0;
  path[n] = '\\';
  memcpy(path + n + 1, name, length + 1);
  return n + 1 + length;
}

// Removes the entry at path (kPathSize bytes, n long; changed while working
// and put back). A junction or symbolic link is removed itself, never
// entered; a folder is emptied entry by entry, read-only files included.
bool remove_entry(char* path, size_t n, int depth) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path) != 0;
  }
  if (is_link(attributes)) return RemoveDirectoryA(path) != 0;
  if (depth >= kMaxDepth) return false;
  bool all_gone = true;
  if (!append_name(path, n, "*")) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  path[n] = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const char* name = found.cFileName;
      if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
      const size_t length = append_name(path, n, name);
      if (!length || !remove_entry(path, length, depth + 1)) all_gone = false;
      path[n] = 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return all_gone && RemoveDirectoryA(path) != 0;
}

// Whether every folder of the relative path (ending with "\", or empty) is
// a folder and none a reparse point.
bool reaches_without_links(const char* path) {
  char prefix[kPathSize];
  for (size_t i = 0; path[i]; i++) {
    if (path[i] != '\\' || i == 0) continue;
    memcpy(prefix, path, i);
    prefix[i] = 0;
    const DWORD attributes = GetFileAttributesA(prefix);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        is_link(attributes))
      return false;
  }
  return true;
}
}  // namespace

bool delete_tree(const char* name, const FolderIdentity* identity) {
  if (!name || !*name) return false;
  char path[kPathSize];
  DWORD n = GetFullPathNameA(name, sizeof(path), path, nullptr);
  if (n == 0 || n >= sizeof(path)) return false;
  while (n > 3 && path[n - 1] == '\\') path[--n] = 0;
  if (identity) {
    FolderIdentity found;
    if (identity->is_known() && (!folder_identity(path, &found) || !(found == *identity))) return false;
  }
  return remove_entry(path, n, 0);
}

bool remove_empty_folder(const char* name) { return RemoveDirectoryA(name) != 0; }

bool delete_at_restart(const char* name) {
  // The system keeps the name until its next start: a full path.
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(name, sizeof(full), full, nullptr);
  if (n == 0 || n >= sizeof(full)) return false;
  return MoveFileExA(full, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

// --- FolderForRemoval ---------------------------------------------------------
// The file layer refuses a relative name with a reparse point on its way;
// the folder's own path is checked again before every step.

namespace {
// The folder's path and name joined, in both forms.
struct EntryPath {
  char narrow[kPathSize];
  char16_t wide[kPathSize];
};

bool join(const char* folder, const char* name, const char16_t* wide_name, EntryPath* out) {
  out->narrow[0] = 0;
  out->wide[0] = 0;
  const size_t folder_length = strlen(folder), name_length = strlen(name);
  if (folder_length + name_length >= static_cast<size_t>(kPathSize)) return false;
  memcpy(out->narrow, folder, folder_length);
  memcpy(out->narrow + folder_length, name, name_length + 1);
  if (!wide_name || !wide_name[0] || !ansi_to_wide(folder, out->wide, kPathSize)) return true;
  size_t n = 0;
  while (out->wide[n]) n++;
  for (size_t i = 0; wide_name[i]; i++, n++) {
    if (n + 1 >= static_cast<size_t>(kPathSize)) {
      out->wide[0] = 0;
      return true;
    }
    out->wide[n] = wide_name[i];
  }
  out->wide[n] = 0;
  return true;
}
}  // namespace

FolderForRemoval::~FolderForRemoval() {
  if (listing_) find_close(SearchHandle{listing_});
}

bool FolderForRemoval::open(const char* folder) {
  const size_t n = strlen(folder);
  if (listing_ || n + 2 > sizeof(path_)) return false;
  for (size_t i = 0; i <= n; i++) path_[i] = folder[i] == '/' ? '\\' : folder[i];
  if (n && path_[n - 1] != '\\') {
    path_[n] = '\\';
    path_[n + 1] = 0;
  }
  if (!reaches_without_links(path_)) return false;
  fd_ = 0;
  return true;
}

bool FolderForRemoval::next_match(const char* pattern, FindData* entry) {
  if (fd_ < 0) return false;
  for (;;) {
    FindResult result;
    if (!listing_) {
      EntryPath mask;
      char16_t wide_pattern[kPathSize];
      if (!reaches_without_links(path_) || !ansi_to_wide(pattern, wide_pattern, kPathSize) ||
          !join(path_, pattern, wide_pattern, &mask))
        return false;
      SearchHandle search;
      result = find_first(mask.narrow, mask.wide, &search, entry);
      if (result != FindResult::found) return false;
      listing_ = search.value;
    } else {
      result = find_next(SearchHandle{listing_}, entry);
      if (result != FindResult::found) return false;
    }
    if (strcmp(entry->name, ".") == 0 || strcmp(entry->name, "..") == 0) continue;
    if (entry->attributes & kAttrReparsePoint) entry->attributes &= ~kAttrFolder;
    return true;
  }
}

bool FolderForRemoval::remove(const FindData& entry) {
  EntryPath path;
  if (fd_ < 0 || !reaches_without_links(path_) || !join(path_, entry.name, entry.wide_name, &path))
    return false;
  set_attributes(path.narrow, path.wide, 0);
  if (entry.attributes & (kAttrFolder | kAttrReparsePoint))
    delete_tree(path.narrow);
  else
    delete_file(path.narrow, path.wide);
  return get_attributes(path.narrow, path.wide) == kNoAttributes;
}

bool FolderForRemoval::holds(const char* name) {
  EntryPath path;
  return fd_ >= 0 && reaches_without_links(path_) && join(path_, name, nullptr, &path) &&
         get_attributes(path.narrow, nullptr) != kNoAttributes;
}

bool FolderForRemoval::rename(const FindData& entry, const char* name) {
  EntryPath from, to;
  return fd_ >= 0 && reaches_without_links(path_) && join(path_, entry.name, entry.wide_name, &from) &&
         join(path_, name, nullptr, &to) && move_file(from.narrow, from.wide, to.narrow, nullptr);
}

}  // namespace platform
