/*
 * Carries out the platform file layer with Win32 calls, taking each name as ANSI text plus an
 * optional UTF-16 form. On the NT family a non-empty wide form goes to the W calls; otherwise the
 * A calls get the ANSI name, converted from the wide one when only that is given. Relative names
 * pass through reparse-point checks: refused() makes them fail as not found, and create() also
 * opens a link itself when writing. Closing, reading and writing consult the optional hooks in
 * g_faults. Folder searches keep a heap-allocated Search between find_first, find_next and
 * find_close, and every time is a 64-bit FILETIME count.
 */
#include "platform/files.h"

#include <windows.h>

#include "platform/text.h"

namespace platform {

namespace {
// Optional hooks set through file_faults(); a null hook injects no fault.
FileFaults g_faults;

// Windows 95, 98 and Me have the W calls only as failing stubs; the NT family
// takes every name in UTF-16, which reaches characters outside the ANSI page.
bool query_wide_names() {
  // GetVersionExA needs the structure size filled in before the call.
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// An empty or null wide form always falls back to the ANSI name.
bool pick_wide(const char16_t* wide) { return wide && wide[0] && use_wide_names(); }
LPCWSTR as_wide(const char16_t* wide) { return reinterpret_cast<LPCWSTR>(wide); }

// On Windows 9x a name given only in its wide form still has to reach the A
// calls.
const char* narrow_name(const char* name, const char16_t* wide, char* buffer) {
  // A non-empty ANSI name wins; the wide form is converted only when the ANSI one is missing or
  // empty. A null name whose conversion fails becomes "".
  if ((!name || !name[0]) && wide && wide[0] && wide_to_ansi(wide, buffer, kPathSize)) return buffer;
  return name ? name : "";
}

HANDLE to_handle(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }
FileHandle from_handle(HANDLE h) {
  // A failed CreateFile result is stored as -1 rather than as the handle value.
  return FileHandle{h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h)};
}

uint64_t to_u64(const FILETIME& t) {
  // Joins the two halves exactly as to_filetime splits them, so a round trip loses nothing.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
FILETIME to_filetime(uint64_t v) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(v);
  t.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return t;
}

bool is_relative(const char16_t* path) {
  // "C:x" counts as absolute because of the colon, and an empty path is not relative; path[1] is
  // only read when path[0] is not the terminator.
  return path[0] && path[0] != u'\\' && path[0] != u'/' && path[1] != u':';
}
bool is_relative(const char* path) { return path[0] && path[0] != '\\' && path[0] != '/' && path[1] != ':'; }

DWORD attributes_of(const char16_t* wide) { return GetFileAttributesW(as_wide(wide)); }
DWORD attributes_of(const char* name) { return GetFileAttributesA(name); }
const char16_t* next_char(const char16_t* p) { return p + 1; }
const char* next_char(const char* p) { return CharNextA(p); }

// Whether a folder of a relative path is a reparse point (a junction or a
// symbolic link): one leads anywhere, so a relative name (one inside the
// destination) is never followed through it.
template <typename Char>
bool crosses_link(const Char* path) {
  if (!is_relative(path)) return false;
  // Each folder prefix is built here and checked at the separator that ends it. For "a\b\c", "a"
  // and "a\b" are checked but "c" is not; a missing folder does not count as a link.
  Char prefix[kPathSize];
  // Names longer than kPathSize - 1 characters are checked only up to that length.
  for (const Char* p = path; *p && p - path < kPathSize - 1;) {
    const Char* next = next_char(p);
    if ((*p == '\\' || *p == '/') && p > path) {
      prefix[p - path] = 0;
      DWORD attributes = attributes_of(prefix);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    }
    // Copies the whole character that CharNextA stepped over, so the trail byte of a double-byte
    // character is never read as a separator.
    for (; p < next; p++) prefix[p - path] = *p;
  }
  return false;
}

// A relative name with a reparse point on its way counts as a path that is
// not found.
bool refused(const char* name, const char16_t* wide) {
  char buffer[kPathSize];
  // Checked in the same form the following call will use.
  bool refuse = pick_wide(wide) ? crosses_link(wide) : crosses_link(narrow_name(name, wide, buffer));
  // Callers that read GetLastError see the same error as for a missing path.
  if (refuse) SetLastError(ERROR_PATH_NOT_FOUND);
  return refuse;
}

bool is_relative_name(const char* name, const char16_t* wide) {
  char buffer[kPathSize];
  return pick_wide(wide) ? is_relative(wide) : is_relative(narrow_name(name, wide, buffer));
}

// Writing to a relative name opens a reparse point there as itself rather
// than what it points to (the NT family knows the flag).
HANDLE create(const char* name, const char16_t* wide, DWORD access, DWORD share, DWORD disposition,
              DWORD flags) {
  // Only opens that ask for write access go through these checks here; read-only opens of relative
  // names are not refused.
  if ((access & GENERIC_WRITE) && is_relative_name(name, wide)) {
    if (refused(name, wide)) return INVALID_HANDLE_VALUE;
    if (use_wide_names()) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  }
  // Uses the same wide-or-narrow choice as every other call here.
  if (pick_wide(wide)) return CreateFileW(as_wide(wide), access, share, nullptr, disposition, flags, nullptr);
  char buffer[kPathSize];
  return CreateFileA(narrow_name(name, wide, buffer), access, share, nullptr, disposition, flags, nullptr);
}
}  // namespace

FileFaults& file_faults() { return g_faults; }

bool use_wide_names() {
  // The version query runs once, on the first call.
  static const bool wide = query_wide_names();
  return wide;
}

// Backup semantics, which opens folders, exists on the NT family only.
bool can_open_folders() { return use_wide_names(); }

FileHandle open_file(const char* name, const char16_t* wide, bool for_writing, bool others_may_write) {
  // OPEN_EXISTING fails on a missing file; other processes may always read and, if asked, also
  // write.
  DWORD access = GENERIC_READ | (for_writing ? GENERIC_WRITE : 0);
  DWORD share = FILE_SHARE_READ | (others_may_write ? FILE_SHARE_WRITE : 0);
  return from_handle(create(name, wide, access, share, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
}

FileHandle create_file(const char* name, const char16_t* wide) {
  // A link at the name goes first; the file takes its place.
  DWORD disposition = CREATE_ALWAYS;
  // Only a reparse point at a relative name is deleted. CREATE_NEW then fails if anything appears
  // at the name between the deletion and the creation; otherwise CREATE_ALWAYS truncates whatever
  // is there.
  DWORD existing = get_attributes(name, wide);
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_REPARSE_POINT) &&
      is_relative_name(name, wide) && delete_file(name, wide))
    disposition = CREATE_NEW;
  return from_handle(
      create(name, wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, disposition, FILE_ATTRIBUTE_NORMAL));
}

FileHandle create_new_file(const char* name, const char16_t* wide) {
  // Fails if any entry already exists at the name.
  return from_handle(
      create(name, wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
}

// Windows has no unnamed file that can be given a name later
// (FILE_FLAG_DELETE_ON_CLOSE cannot be undone): callers take a named one.
FileHandle create_unnamed_file(const char*, const char16_t*) { return FileHandle{}; }

// Always fails, matching create_unnamed_file.
bool link_unnamed_file(FileHandle, const char*, const char16_t*) { return false; }

bool delete_unused_file(const char* name, const char16_t* wide) {
  // A file another process created is open without delete sharing, so
  // the deletion fails while it is in use.
  const DWORD attributes = get_attributes(name, wide);
  // A missing entry, a folder or a reparse point is left in place and reported as not deleted.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return false;
  return delete_file(name, wide);
}

FileHandle open_for_times(const char* name, const char16_t* wide) {
  // Backup semantics is what lets CreateFile open a folder.
  return from_handle(create(name, wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS));
}

bool close_file(FileHandle file) {
  // A handle that is not open is reported as a failure without calling CloseHandle.
  if (!file.is_open()) return false;
  bool ok = CloseHandle(to_handle(file)) != 0;
  // The handle is closed even when the hook then reports a failure.
  return ok && !(g_faults.close_fails && g_faults.close_fails());
}

int32_t read_file(FileHandle file, void* buffer, uint32_t count) {
  // The result is the byte count read, 0 at the end of a disk file, or -1 on failure, including a
  // failure injected by the hook.
  if (g_faults.read_fails && g_faults.read_fails(count)) return -1;
  DWORD done = 0;
  if (!ReadFile(to_handle(file), buffer, count, &done, nullptr)) return -1;
  return static_cast<int32_t>(done);
}

bool write_file(FileHandle file, const void* buffer, uint32_t count, uint32_t* written) {
  uint32_t allowed = count;
  // The hook may shorten the write. For count 100 with a limit of 40, 40 bytes are written and
  // *written is 40, but the result is false because done differs from count.
  if (g_faults.write_limit) allowed = g_faults.write_limit(count);
  if (allowed > count) allowed = count;
  DWORD done = 0;
  BOOL ok = WriteFile(to_handle(file), buffer, allowed, &done, nullptr);
  if (written) *written = done;
  return ok && done == count;
}

bool seek_file(FileHandle file, int64_t offset, SeekOrigin origin) {
  DWORD method = origin == SeekOrigin::begin     ? FILE_BEGIN
                 : origin == SeekOrigin::current ? FILE_CURRENT
                                                 : FILE_END;
  // The upper 32 bits go by pointer, which makes SetFilePointer take a 64-bit offset: for offset
  // 0x100000005, high is 1 and the low part is 5.
  LONG high = static_cast<LONG>(offset >> 32);
  // SetFilePointer (rather than the Ex form) exists on every Windows we run on;
  // its all-ones result is only a failure when the last error says so.
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(to_handle(file), static_cast<LONG>(offset & 0xFFFFFFFF), &high, method);
  // The error is cleared first because a valid position can have a low half equal to
  // INVALID_SET_FILE_POINTER.
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

int64_t tell_file(FileHandle file) {
  LONG high = 0;
  SetLastError(NO_ERROR);
  // A relative move of zero returns the current position without changing it.
  DWORD low = SetFilePointer(to_handle(file), 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

int64_t file_length(FileHandle file) {
  HANDLE h = to_handle(file);
  // Pipes, consoles and other non-disk handles have no length; they give -1.
  if (GetFileType(h) != FILE_TYPE_DISK) return -1;
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD low = GetFileSize(h, &high);
  // The same all-ones ambiguity as with SetFilePointer, resolved through the last error.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

// Cuts or extends the file at the current file pointer, so seek_file comes first.
bool set_file_end(FileHandle file) { return SetEndOfFile(to_handle(file)) != 0; }

bool is_device(FileHandle file) {
  if (!file.is_open()) return false;
  DWORD type = GetFileType(to_handle(file));
  // Only character devices and pipes count; disk files and unknown types do not.
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool set_file_times(FileHandle file, const uint64_t* creation, const uint64_t* access,
                    const uint64_t* write) {
  FILETIME c, a, w;
  if (creation) c = to_filetime(*creation);
  if (access) a = to_filetime(*access);
  if (write) w = to_filetime(*write);
  // A null pointer passes null to SetFileTime, which leaves that time unchanged; the uninitialised
  // FILETIME is then never read.
  return SetFileTime(to_handle(file), creation ? &c : nullptr, access ? &a : nullptr, write ? &w : nullptr) !=
         0;
}

uint32_t get_attributes(const char* name, const char16_t* wide) {
  // A refused name reads as an entry without attributes, just as a missing one does.
  if (refused(name, wide)) return kNoAttributes;
  if (pick_wide(wide)) return GetFileAttributesW(as_wide(wide));
  char buffer[kPathSize];
  return GetFileAttributesA(narrow_name(name, wide, buffer));
}

bool set_attributes(const char* name, const char16_t* wide, uint32_t attributes) {
  if (refused(name, wide)) return false;
  if (pick_wide(wide)) return SetFileAttributesW(as_wide(wide), attributes) != 0;
  char buffer[kPathSize];
  return SetFileAttributesA(narrow_name(name, wide, buffer), attributes) != 0;
}

// Links and modes of Unix entries have no place here: such entries are
// written as plain files and folders.
bool set_unix_mode(const char*, const char16_t*, uint32_t) { return false; }
bool read_link(const char*, const char16_t*, char* out, size_t size) {
  // The output is emptied when there is room for the terminator.
  if (size > 0) out[0] = 0;
  return false;
}
bool create_link(const char*, const char16_t*, const char*) { return false; }

bool delete_file(const char* name, const char16_t* wide) {
  // Refused names set ERROR_PATH_NOT_FOUND and delete nothing.
  if (refused(name, wide)) return false;
  if (pick_wide(wide)) return DeleteFileW(as_wide(wide)) != 0;
  char buffer[kPathSize];
  return DeleteFileA(narrow_name(name, wide, buffer)) != 0;
}

namespace {
bool move_replacing(const char* from, const char16_t* from_wide, const char* to, const char16_t* to_wide) {
  // The W call is used only when both names have a usable wide form; otherwise both go through the
  // ANSI path.
  if (pick_wide(from_wide) && pick_wide(to_wide))
    return MoveFileExW(as_wide(from_wide), as_wide(to_wide), MOVEFILE_REPLACE_EXISTING) != 0;
  char from_buffer[kPathSize], to_buffer[kPathSize];
  const char* source = narrow_name(from, from_wide, from_buffer);
  const char* target = narrow_name(to, to_wide, to_buffer);
  if (MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING)) return true;
  // Windows 9x has no MoveFileEx: the old file goes first there.
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
  DeleteFileA(target);
  return MoveFileA(source, target) != 0;
}
}  // namespace

bool replace_file(const char* from, const char16_t* from_wide, const char* to, const char16_t* to_wide) {
  // Both names must pass the link check before any attribute is touched.
  if (refused(from, from_wide) || refused(to, to_wide)) return false;
  // Neither a read-only file nor a read-only place to move to takes the move.
  const DWORD source = get_attributes(from, from_wide);
  const DWORD target = get_attributes(to, to_wide);
  // A missing entry counts as not read-only, so its attributes are never written back.
  const bool source_read_only = source != INVALID_FILE_ATTRIBUTES && (source & FILE_ATTRIBUTE_READONLY);
  const bool target_read_only = target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY);
  if (source_read_only) set_attributes(from, from_wide, source & ~FILE_ATTRIBUTE_READONLY);
  if (target_read_only) set_attributes(to, to_wide, target & ~FILE_ATTRIBUTE_READONLY);
  // On failure both attributes are restored, so the two entries end as they began.
  if (!move_replacing(from, from_wide, to, to_wide)) {
    if (target_read_only) set_attributes(to, to_wide, target);
    if (source_read_only) set_attributes(from, from_wide, source);
    return false;
  }
  // The moved file gets the source's read-only attributes back at its new name; the replaced
  // target's attributes go with it.
  if (source_read_only) set_attributes(to, to_wide, source);
  return true;
}

FolderResult create_folder(const char* name, const char16_t* wide) {
  // A refused name is reported as if its parent folder were missing.
  if (refused(name, wide)) return FolderResult::parent_missing;
  BOOL ok;
  if (pick_wide(wide)) {
    ok = CreateDirectoryW(as_wide(wide), nullptr);
  } else {
    char buffer[kPathSize];
    ok = CreateDirectoryA(narrow_name(name, wide, buffer), nullptr);
  }
  if (ok) return FolderResult::created;
  DWORD error = GetLastError();
  // Any other error, an existing folder included, is reported as failed.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FolderResult::parent_missing
                                                                        : FolderResult::failed;
}

bool full_path(const char* name, char* out, int out_size) {
  char* file_part = nullptr;
  // GetFullPathNameA returns the size it needs when the buffer is too small, so n < out_size means
  // the full path fit. With out_size 10 and a 12-character path, n is 13 and the result is false.
  DWORD n = GetFullPathNameA(name, static_cast<DWORD>(out_size), out, &file_part);
  return n != 0 && n < static_cast<DWORD>(out_size);
}

bool current_folder(char* out, size_t size) {
  // The same size rule applies; on failure the output is left empty.
  DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(size), out);
  if (n != 0 && n < size) return true;
  if (size > 0) out[0] = 0;
  return false;
}

bool set_current_folder(const char* name) { return SetCurrentDirectoryA(name) != 0; }

// --- Folder searches ---------------------------------------------------------

namespace {
// Both forms of the names, whichever call found them.
void fill_from(const WIN32_FIND_DATAW& found, FindData* data) {
  // The wide name is truncated to kPathSize - 1 characters. If it has no ANSI form, the narrow
  // name stays empty and only wide_name identifies the entry.
  const char16_t* name = reinterpret_cast<const char16_t*>(found.cFileName);
  const char16_t* alt = reinterpret_cast<const char16_t*>(found.cAlternateFileName);
  int n = 0;
  for (; name[n] && n < kPathSize - 1; n++) data->wide_name[n] = name[n];
  data->wide_name[n] = 0;
  if (!wide_to_ansi(data->wide_name, data->name, kPathSize)) data->name[0] = 0;
  // The short name stays empty when the system gave none or it cannot be converted.
  if (!alt[0] || !wide_to_ansi(alt, data->short_name, sizeof(data->short_name))) data->short_name[0] = 0;
  data->size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  data->attributes = found.dwFileAttributes;
  data->creation_time = to_u64(found.ftCreationTime);
  data->access_time = to_u64(found.ftLastAccessTime);
  data->write_time = to_u64(found.ftLastWriteTime);
}

void fill_from(const WIN32_FIND_DATAA& found, FindData* data) {
  // From the A call the ANSI name is primary and the wide name is derived from it.
  lstrcpynA(data->name, found.cFileName, kPathSize);
  if (!ansi_to_wide(data->name, data->wide_name, kPathSize)) data->wide_name[0] = 0;
  lstrcpynA(data->short_name, found.cAlternateFileName, sizeof(data->short_name));
  data->size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  data->attributes = found.dwFileAttributes;
  data->creation_time = to_u64(found.ftCreationTime);
  data->access_time = to_u64(found.ftLastAccessTime);
  data->write_time = to_u64(found.ftLastWriteTime);
}

// The search handle carries which form of the calls started it.
struct Search {
  // Opened by find_first and closed and freed by find_close.
  HANDLE handle;
  // Makes find_next use the same W or A family that started the search.
  bool wide;
};

FindResult classify(DWORD error) {
  // Separates the normal end of a listing from a missing folder or pattern and from every other
  // failure.
  if (error == ERROR_NO_MORE_FILES) return FindResult::no_more_files;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FindResult::not_found;
  return FindResult::failed;
}
}  // namespace

FindResult find_first(const char* mask, const char16_t* wide_mask, SearchHandle* search_out, FindData* data) {
  // Failure paths leave a null handle, which find_next reports as failed and find_close ignores.
  search_out->value = nullptr;
  HANDLE h;
  bool wide = pick_wide(wide_mask);
  if (wide) {
    WIN32_FIND_DATAW found;
    h = FindFirstFileW(as_wide(wide_mask), &found);
    // data is written only when an entry was found.
    if (h != INVALID_HANDLE_VALUE) fill_from(found, data);
  } else {
    WIN32_FIND_DATAA found;
    char buffer[kPathSize];
    h = FindFirstFileA(narrow_name(mask, wide_mask, buffer), &found);
    if (h != INVALID_HANDLE_VALUE) fill_from(found, data);
  }
  if (h == INVALID_HANDLE_VALUE) return classify(GetLastError());
  // If the record cannot be allocated, the search is closed so no handle leaks.
  Search* search = static_cast<Search*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Search)));
  if (!search) {
    FindClose(h);
    return FindResult::failed;
  }
  search->handle = h;
  search->wide = wide;
  search_out->value = search;
  return FindResult::found;
}

FindResult find_next(SearchHandle handle, FindData* data) {
  Search* search = static_cast<Search*>(handle.value);
  if (!search) return FindResult::failed;
  if (search->wide) {
    WIN32_FIND_DATAW found;
    if (!FindNextFileW(search->handle, &found)) return classify(GetLastError());
    fill_from(found, data);
  } else {
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(search->handle, &found)) return classify(GetLastError());
    fill_from(found, data);
  }
  return FindResult::found;
}

void find_close(SearchHandle handle) {
  Search* search = static_cast<Search*>(handle.value);
  if (!search) return;
  FindClose(search->handle);
  // The SearchHandle must not be used after this call.
  HeapFree(GetProcessHeap(), 0, search);
}

// --- Times -------------------------------------------------------------------

bool filetime_to_local(uint64_t utc, uint64_t* local) {
  FILETIME in = to_filetime(utc), out;
  // The conversion uses the system's current time zone settings.
  if (!FileTimeToLocalFileTime(&in, &out)) return false;
  *local = to_u64(out);
  return true;
}

bool local_to_filetime(uint64_t local, uint64_t* utc) {
  FILETIME in = to_filetime(local), out;
  if (!LocalFileTimeToFileTime(&in, &out)) return false;
  *utc = to_u64(out);
  return true;
}

bool filetime_to_system_time(uint64_t filetime, SystemTime* out) {
  FILETIME in = to_filetime(filetime);
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&in, &st)) return false;
  // Each SYSTEMTIME field is copied one to one into the platform structure.
  out->year = st.wYear;
  out->month = st.wMonth;
  out->weekday = st.wDayOfWeek;
  out->day = st.wDay;
  out->hour = st.wHour;
  out->minute = st.wMinute;
  out->second = st.wSecond;
  out->milliseconds = st.wMilliseconds;
  return true;
}

bool system_time_to_filetime(const SystemTime& time, uint64_t* out) {
  SYSTEMTIME st;
  st.wYear = time.year;
  st.wMonth = time.month;
  st.wDayOfWeek = time.weekday;
  st.wDay = time.day;
  st.wHour = time.hour;
  st.wMinute = time.minute;
  st.wSecond = time.second;
  st.wMilliseconds = time.milliseconds;
  FILETIME ft;
  // An out-of-range field makes the conversion fail, and *out is left untouched.
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  *out = to_u64(ft);
  return true;
}

bool move_file(const char* from, const char16_t* wide_from, const char* to, const char16_t* wide_to) {
  // Unlike replace_file, this fails when the target exists and does no link or read-only handling.
  if (pick_wide(wide_from) && pick_wide(wide_to)) return MoveFileW(as_wide(wide_from), as_wide(wide_to)) != 0;
  char from_buffer[kPathSize];
  char to_buffer[kPathSize];
  return MoveFileA(narrow_name(from, wide_from, from_buffer), narrow_name(to, wide_to, to_buffer)) != 0;
}

}  // namespace platform
