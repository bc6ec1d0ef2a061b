#pragma once
#include <cstddef>
#include <cstdint>

// Files, folders and file times as the operating system provides them.
//
// Every call that takes a name takes it in two forms: the narrow name in the
// ANSI code page and an optional wide (UTF-16) name. Windows uses the wide
// form when it is present and non-empty and use_wide_names() holds, the
// narrow form otherwise. POSIX treats both as encodings of one name: it uses
// the narrow (UTF-8) form and converts the wide one only when no narrow form
// is given; "\" separators become "/" there.
//
// Attributes are Windows attribute words everywhere (0x1 read-only, 0x2
// hidden, 0x10 folder, 0x20 archive). Times are FILETIMEs: 100-nanosecond
// ticks since 1601-01-01 UTC.
//
// Links: the extraction's names are relative (the destination is the current
// folder), and for a relative name no symbolic link, junction or other
// reparse point is ever passed through: one where a folder of the path
// belongs makes the call fail as for a missing folder, one at the name
// itself is that entry (deleted, replaced or given times as itself, never
// written through). Absolute names are looked up as the system does.
namespace platform {

// Name and path buffers hold this many bytes or units, terminator included.
constexpr int kPathSize = 1024;

// The separator the system writes in paths it shows.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

constexpr uint32_t kAttrReadOnly = 0x1;
constexpr uint32_t kAttrHidden = 0x2;
constexpr uint32_t kAttrFolder = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrReparsePoint = 0x400;   // a symbolic link or junction
constexpr uint32_t kNoAttributes = 0xFFFFFFFF;  // the name does not exist

// An open file of the system; all bits set is "none".
struct FileHandle {
  intptr_t value = -1;
  bool is_open() const { return value != -1; }
};

enum class SeekOrigin { begin, current, end };

// True where the system takes UTF-16 names (the Windows NT family).
bool use_wide_names();
// True where a folder can be opened to set its times (not Windows 9x).
bool can_open_folders();

// An existing file, for reading, plus writing when for_writing. Others may
// read it, and write too when others_may_write. Hints sequential reading.
FileHandle open_file(const char* name, const char16_t* wide, bool for_writing, bool others_may_write);
// Creates the file, or truncates an existing one, for reading and writing;
// others may read it. A link at the name is replaced by the new file.
FileHandle create_file(const char* name, const char16_t* wide);
// Creates a file that does not exist yet (a link of that name counts as
// existing), for reading and writing; others may read it. While it is open
// no other process can delete it through delete_unused_file.
FileHandle create_new_file(const char* name, const char16_t* wide);
// A new file without a name, for reading and writing, in the folder that
// would hold name (Linux: O_TMPFILE). Nothing of it stays when it is closed,
// or the process ends, before link_unnamed_file gives it a name. None where
// the system or the file system cannot make one.
FileHandle create_unnamed_file(const char* name, const char16_t* wide);
// Gives an open file made by create_unnamed_file the name, in the folder
// it was made in; fails when anything has that name.
bool link_unnamed_file(FileHandle file, const char* name, const char16_t* wide);
// Deletes the entry at name when it is a regular file (never a link, or
// what a link points to) that no process holds open from create_new_file.
bool delete_unused_file(const char* name, const char16_t* wide);
// An existing file or folder opened only so that its times can be set.
FileHandle open_for_times(const char* name, const char16_t* wide);
bool close_file(FileHandle file);

// Bytes read (0 at the end of the file), or -1 on failure.
int32_t read_file(FileHandle file, void* buffer, uint32_t count);
// True when all count bytes were written; *written tells how many were, also
// after a failure.
bool write_file(FileHandle file, const void* buffer, uint32_t count, uint32_t* written);
// Moves to offset from origin; a resulting negative position fails.
bool seek_file(FileHandle file, int64_t offset, SeekOrigin origin);
// The current position, or -1 on failure.
int64_t tell_file(FileHandle file);
// The length of a file on disk without moving its position; -1 for anything
// else (a device, a pipe) or when the system cannot tell.
int64_t file_length(FileHandle file);
// Makes the current position the end of the file.
bool set_file_end(FileHandle file);
// A character device, a pipe or a socket rather than a disk file.
bool is_device(FileHandle file);
// Null leaves that time as it is. POSIX keeps no settable creation time and
// ignores it.
bool set_file_times(FileHandle file, const uint64_t* creation, const uint64_t* access, const uint64_t* write);

// kNoAttributes when the name does not exist.
uint32_t get_attributes(const char* name, const char16_t* wide);
bool set_attributes(const char* name, const char16_t* wide, uint32_t attributes);
bool delete_file(const char* name, const char16_t* wide);
// Moves the file from over to in one step, replacing whatever entry but a
// folder has the name to (read-only or a link); a read-only source stays so.
bool replace_file(const char* from, const char16_t* from_wide, const char* to, const char16_t* to_wide);
// Renames (moves) a file or folder; fails, changing nothing, when to exists.
bool move_file(const char* from, const char16_t* wide_from, const char* to, const char16_t* wide_to);

// Unix entries, where the system has them (not on Windows, where these
// fail and change nothing). set_unix_mode gives the file or folder at name
// the permission bits of mode less the umask, never set-user-id,
// set-group-id or sticky; a link at name is not followed. read_link reads
// the target of the link at name into out (size bytes, terminated).
// create_link makes a symbolic link at name that holds target; it fails
// when anything has that name.
constexpr bool kHasUnixEntries =
#ifdef _WIN32
    false;
#else
    true;
#endif
bool set_unix_mode(const char* name, const char16_t* wide, uint32_t mode);
bool read_link(const char* name, const char16_t* wide, char* out, size_t size);
bool create_link(const char* name, const char16_t* wide, const char* target);

enum class FolderResult { created = 0, failed = 1, parent_missing = 2 };
FolderResult create_folder(const char* name, const char16_t* wide);

// The absolute form of name into out (out_size bytes); false when the system
// cannot give one or it does not fit.
bool full_path(const char* name, char* out, int out_size);

// The process's current folder into out (size bytes); false when it does
// not fit. The installation makes the destination current, and the
// extraction's relative names start there.
bool current_folder(char* out, size_t size);
bool set_current_folder(const char* name);

// One entry of a folder search. Both name forms are filled; short_name is
// empty where the system keeps no 8.3 names.
struct FindData {
  char name[kPathSize];
  char16_t wide_name[kPathSize];
  char short_name[14];
  uint64_t size;
  uint32_t attributes;
  uint64_t creation_time;
  uint64_t access_time;
  uint64_t write_time;
};

struct SearchHandle {
  void* value = nullptr;
  bool is_open() const { return value != nullptr; }
};

enum class FindResult { found, no_more_files, not_found, failed };

// Starts a search for a mask ("folder\*.txt" or one plain name). not_found
// stands for both "no such file" and "no such path".
FindResult find_first(const char* mask, const char16_t* wide_mask, SearchHandle* search, FindData* data);
FindResult find_next(SearchHandle search, FindData* data);
void find_close(SearchHandle search);

// Broken-down time, as Windows' SYSTEMTIME (weekday 0 = Sunday).
struct SystemTime {
  uint16_t year, month, weekday, day, hour, minute, second, milliseconds;
};

// UTC <-> local time, both as FILETIME values.
bool filetime_to_local(uint64_t utc, uint64_t* local);
bool local_to_filetime(uint64_t local, uint64_t* utc);
// FILETIME <-> broken-down time, no time zone involved. Out-of-range fields
// (month 13, day 0) make system_time_to_filetime fail.
bool filetime_to_system_time(uint64_t filetime, SystemTime* out);
bool system_time_to_filetime(const SystemTime& time, uint64_t* out);

// Fault injection for the tests of the disk-full and damaged-medium paths;
// all stay null in the module. write_limit gives how many bytes of a write
// of count bytes get through before it fails; read_fails makes a read fail;
// close_fails makes a close report failure (the file is closed all the same);
// unnamed_fails makes create_unnamed_file find no support.
struct FileFaults {
  uint32_t (*write_limit)(uint32_t count) = nullptr;
  bool (*read_fails)(uint32_t count) = nullptr;
  bool (*close_fails)() = nullptr;
  bool (*unnamed_fails)() = nullptr;
};
FileFaults& file_faults();

}  // namespace platform
