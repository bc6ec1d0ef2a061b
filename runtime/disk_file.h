#pragma once
#include <cstdint>

#include "platform/files.h"

struct LocalTime;

using SeekOrigin = platform::SeekOrigin;

// The one way the module reads and writes files: the archive it reads and
// every file it extracts. Failures are reported (and the fatal ones end the
// process) while report_errors is set; otherwise they only show in the
// result. A file made by create that is still open when its object goes, or
// when a fatal error ends the process, is deleted: half-written output never
// stays behind. A file made by create_staged is written under a temporary
// name beside its final one and only takes that name with commit: until
// then the file of that name stays as it was, and a fatal error, a kill
// or a failed check never leaves a partial file under it.
class DiskFile {
 public:
  DiskFile() = default;
  virtual ~DiskFile();
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Opens an existing file (reading, plus writing when for_writing); others
  // may read it, and write it too with share_write or allow_other_writers.
  // On failure the file stays as it was; nothing is reported.
  bool open(const char* name, const char16_t* wide = nullptr, bool for_writing = false,
            bool allow_other_writers = false);
  // open for reading; on failure "Cannot open %s", without an exit code.
  bool open_or_report(const char* name, const char16_t* wide = nullptr);
  // Creates or truncates the file; nothing is reported.
  bool create(const char* name, const char16_t* wide = nullptr);
  // create; on failure exit code 9 and "Cannot create %s".
  bool create_or_report(const char* name, const char16_t* wide = nullptr);
  // Creates a new file in the folder of name: without a name where the
  // system can make one (nothing of it outlives the process then, however
  // the process ends), under a temporary name otherwise (the first one in a
  // folder also deletes the temporary files a killed run left there); name
  // is the file's name for messages all the same. Nothing is reported.
  bool create_staged(const char* name, const char16_t* wide = nullptr);
  // Gives a staged file, still open, its temporary name if it has none
  // yet, closes it, gives it attributes (or, where the system keeps them
  // and unix_mode is not 0, the permission bits of unix_mode) and moves it
  // over its name, replacing what is there. False when a step failed; the
  // temporary file is then deleted.
  bool commit(uint32_t attributes, uint32_t unix_mode = 0);
  // A symbolic link holding target, made under a temporary name beside
  // name and moved over name as a committed file is (never through a link
  // at name). Nothing stays open; false when either step failed.
  bool create_link(const char* name, const char16_t* wide, const char* target);

  bool close();
  // close, then delete the file by its names (a staged file: its
  // temporary one); the deletion's result.
  bool close_and_delete();

  // Bytes read, 0 at the end, -1 on failure (fatal while report_errors).
  int32_t read(void* buffer, uint32_t count);
  // Writes every byte; on failure asks Retry/Cancel while report_errors
  // (Cancel ends the process with code 5). False only when the write failed
  // silently with report_errors clear.
  bool write(const void* buffer, uint32_t count);
  // False only when the system refuses the move; true when nothing is open.
  bool seek(SeekOrigin origin, int64_t offset);
  // seek; a failure is fatal while report_errors.
  bool seek_or_report(SeekOrigin origin, int64_t offset);
  int64_t tell();
  int64_t file_size();
  // Gives the file its final length ahead of the writing, then rewinds.
  void presize(int64_t length);
  bool set_end();
  uint8_t read_byte();

  // Times given (and not "no time") are set on the open file; the others stay.
  void set_times(const LocalTime* mtime, const LocalTime* ctime = nullptr, const LocalTime* atime = nullptr);
  // The same with FILETIMEs exactly as a scan returned them.
  bool set_raw_times(const uint64_t* creation, const uint64_t* access, const uint64_t* write);
  bool set_attributes(uint32_t attributes);
  bool is_device();
  bool is_open() const { return handle_.is_open(); }

  bool created = false;
  bool report_errors = true;
  bool share_write = false;
  char name[platform::kPathSize + 1] = {};
  char16_t wide_name[platform::kPathSize] = {};
  uint32_t close_count = 0;

 private:
  void adopt(platform::FileHandle handle, const char* name, const char16_t* wide);
  bool make_temp_name(const char* name, const char16_t* wide, uint32_t number);
  // A new file (link_target null) or symbolic link under a free temporary
  // name beside name.
  bool make_staged(const char* name, const char16_t* wide, const char* link_target);
  // Links the open unnamed file under a free temporary name beside name.
  bool link_temp_name();
  bool delete_temp_file();

  platform::FileHandle handle_;
  bool staged_ = false;
  bool unnamed_ = false;  // staged, and still without any name
  char temp_name_[platform::kPathSize + 1] = {};
  char16_t temp_wide_[platform::kPathSize] = {};
};
